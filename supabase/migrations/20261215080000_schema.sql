-- Tables of the Zendrel backend. Column names are the ones the desktop application reads and
-- writes; ids of reports, official reports, lines and documents are made on the devices.

-- Helpers that must not be reachable through the REST API live in their own schema.
create schema if not exists private;

-- Master data ---------------------------------------------------------------------------------

create table public.crews (
  id uuid primary key default gen_random_uuid(),
  code text not null unique,
  name text,
  active boolean not null default true,
  created_at timestamptz not null default now()
);

create table public.projects (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  active boolean not null default true,
  created_at timestamptz not null default now()
);

create table public.distribution_points (
  id uuid primary key default gen_random_uuid(),
  project_id uuid references public.projects (id) on delete set null,
  code text not null,
  description text,
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create index distribution_points_project_id_idx on public.distribution_points (project_id);
create index distribution_points_code_idx on public.distribution_points (code);

-- crew_id null is the general row; a crew's own row wins over it on that crew's devices.
create table public.productivity_configurations (
  id uuid primary key default gen_random_uuid(),
  crew_id uuid references public.crews (id) on delete cascade,
  red_below double precision,
  green_from double precision,
  productive_concepts jsonb not null default '{}'::jsonb,
  active boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index productivity_configurations_crew_id_idx on public.productivity_configurations (crew_id);

-- Accounts ------------------------------------------------------------------------------------

-- One row per sign-in account; written only by the server (manage-user, complete_first_login).
create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  username text,
  full_name text,
  role text not null default 'worker' check (role in ('administrator', 'office', 'worker')),
  crew_id uuid references public.crews (id) on delete set null,
  active boolean not null default true,
  blocked_by_administrator boolean not null default false,
  must_change_password boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index profiles_username_key on public.profiles (upper(username));
create index profiles_crew_id_idx on public.profiles (crew_id);

-- Daily reports -------------------------------------------------------------------------------

-- No foreign keys to auth.users or official_measurements here: a backup restored into a fresh
-- project brings rows whose authors and measurements may not exist there.
create table public.daily_reports (
  id uuid primary key,
  created_by uuid,
  crew_id uuid references public.crews (id),
  crew_code text,
  project_name text,
  dp_code text,
  work_date date,
  workers integer,
  workday_type text,
  no_work_note text,
  status text not null default 'draft',
  productivity_light text,
  productivity_red_below double precision,
  productivity_green_from double precision,
  productivity_formula jsonb,
  trench_meters double precision not null default 0,
  crossing_meters double precision not null default 0,
  connection_meters double precision not null default 0,
  breaking_meters double precision not null default 0,
  restored_meters double precision not null default 0,
  asphalt_restoration_meters double precision not null default 0,
  asphalt_overwidth_meters double precision not null default 0,
  person_hours double precision not null default 0,
  productive_meters double precision not null default 0,
  provisional_productive_meters double precision not null default 0,
  payload jsonb not null default '{}'::jsonb,
  official_measurement_id uuid,
  official_reference text,
  validated_productive_meters double precision,
  submitted_at timestamptz,
  correction_status text not null default 'none',
  correction_reason text,
  client_updated_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  revision integer not null default 1
);
create index daily_reports_crew_id_idx on public.daily_reports (crew_id);
create index daily_reports_work_date_idx on public.daily_reports (work_date desc nulls last);
create index daily_reports_dp_code_idx on public.daily_reports (dp_code);
create index daily_reports_created_by_idx on public.daily_reports (created_by);
create index daily_reports_official_measurement_id_idx on public.daily_reports (official_measurement_id);
create index daily_reports_crew_day_idx on public.daily_reports (upper(btrim(crew_code)), work_date);

-- One row per stored photo or video; object_path is the key the devices upsert on.
create table public.media_files (
  id uuid primary key default gen_random_uuid(),
  report_id uuid not null,
  incident_id uuid,
  uploaded_by uuid,
  parent_type text not null default 'report' check (parent_type in ('report', 'incident')),
  object_path text not null unique,
  original_name text,
  mime_type text,
  size_bytes bigint,
  created_at timestamptz not null default now()
);
create index media_files_report_id_idx on public.media_files (report_id);
create index media_files_uploaded_by_idx on public.media_files (uploaded_by);

-- One row per crew and day of sent reports, kept by the server from daily_reports.
create table public.daily_productivity_snapshots (
  crew_key text not null,
  work_date date not null,
  crew_id uuid,
  crew_code text,
  report_count integer not null,
  normal_report_count integer not null,
  total_meters double precision not null,
  average_meters double precision not null,
  red_below double precision not null,
  green_from double precision not null,
  light text not null,
  updated_at timestamptz not null default now(),
  primary key (crew_key, work_date)
);

-- Official measurements -----------------------------------------------------------------------

create table public.official_measurements (
  id uuid primary key,
  reference text,
  project_name text,
  dp_code text,
  period_from date,
  period_to date,
  status text not null default 'pending',
  summary text not null default '',
  official_meters double precision not null default 0,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  validated_at timestamptz,
  validated_by uuid,
  deleted_at timestamptz,
  deleted_by uuid
);

create table public.official_measurement_documents (
  id uuid primary key,
  official_measurement_id uuid not null references public.official_measurements (id) on delete cascade,
  object_path text,
  extracted_text text not null default '',
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);
create index official_measurement_documents_parent_idx
  on public.official_measurement_documents (official_measurement_id);

create table public.official_measurement_lines (
  id uuid primary key,
  official_measurement_id uuid not null references public.official_measurements (id) on delete cascade,
  daily_report_id uuid,
  category text not null default 'Otro',
  description text not null default '',
  surface text,
  zone text,
  quantity double precision,
  unit text not null default 'ud',
  people bigint,
  hours double precision,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);
create index official_measurement_lines_parent_idx on public.official_measurement_lines (official_measurement_id);
create index official_measurement_lines_daily_report_idx on public.official_measurement_lines (daily_report_id);

-- Audit, diagnostics, versions ----------------------------------------------------------------

create table public.audit_logs (
  id uuid primary key default gen_random_uuid(),
  actor_id uuid,
  actor_role text,
  action text not null,
  entity_type text not null,
  entity_id text,
  old_data jsonb,
  new_data jsonb,
  created_at timestamptz not null default now()
);
create index audit_logs_created_at_idx on public.audit_logs (created_at desc);
create index audit_logs_actor_id_idx on public.audit_logs (actor_id);

create table public.technical_events (
  id uuid primary key default gen_random_uuid(),
  area text,
  severity text not null default 'error',
  message text,
  app_version text,
  device text,
  details jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  user_id uuid
);
create index technical_events_created_at_idx on public.technical_events (created_at desc nulls last);
create index technical_events_user_id_idx on public.technical_events (user_id);

create table public.app_versions (
  id uuid primary key default gen_random_uuid(),
  platform text not null default 'windows',
  version_name text not null,
  build_number integer not null,
  download_url text not null,
  mandatory boolean not null default false,
  notes text,
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create index app_versions_platform_idx on public.app_versions (platform, active, build_number desc);

-- updated_at belongs to the server ------------------------------------------------------------

create function private.set_updated_at() returns trigger
language plpgsql set search_path = '' as $$
begin
  new.updated_at := now();
  return new;
end
$$;

create trigger set_updated_at before insert or update on public.profiles
  for each row execute function private.set_updated_at();
create trigger set_updated_at before insert or update on public.productivity_configurations
  for each row execute function private.set_updated_at();
create trigger set_updated_at before insert or update on public.official_measurements
  for each row execute function private.set_updated_at();
