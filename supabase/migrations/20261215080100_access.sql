-- Who may read and write what. The desktop screens hide what a role may not do; these policies
-- are what actually stops it. A caller counts only while its profile is active: a blocked
-- account's access token keeps working until it expires, its rows do not.

grant usage on schema private to anon, authenticated, service_role;

-- Role of the signed-in caller, or null without an active profile. Security definer so that
-- policies on profiles can use it without recursing into themselves.
create function private.app_role() returns text
language sql stable security definer set search_path = '' as $$
  select p.role from public.profiles p where p.id = auth.uid() and p.active
$$;

create function private.is_office() returns boolean
language sql stable security definer set search_path = '' as $$
  select coalesce(private.app_role() in ('office', 'administrator'), false)
$$;

create function private.is_worker() returns boolean
language sql stable security definer set search_path = '' as $$
  select coalesce(private.app_role() = 'worker', false)
$$;

create function private.my_crew_id() returns uuid
language sql stable security definer set search_path = '' as $$
  select p.crew_id from public.profiles p where p.id = auth.uid() and p.active
$$;

create function private.my_crew_code() returns text
language sql stable security definer set search_path = '' as $$
  select c.code from public.profiles p join public.crews c on c.id = p.crew_id
  where p.id = auth.uid() and p.active
$$;

-- True when the text names a report of the caller's crew (storage paths carry the report id).
create function private.is_my_crew_report(report_id text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.daily_reports r
    where report_id ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
      and r.id = report_id::uuid
      and r.crew_id = private.my_crew_id()
  )
$$;

grant execute on function private.app_role(), private.is_office(), private.is_worker(),
  private.my_crew_id(), private.my_crew_code(), private.is_my_crew_report(text)
  to anon, authenticated, service_role;

grant select, insert, update, delete on all tables in schema public to authenticated, service_role;
grant select on all tables in schema public to anon;

alter table public.crews enable row level security;
alter table public.projects enable row level security;
alter table public.distribution_points enable row level security;
alter table public.productivity_configurations enable row level security;
alter table public.profiles enable row level security;
alter table public.daily_reports enable row level security;
alter table public.media_files enable row level security;
alter table public.daily_productivity_snapshots enable row level security;
alter table public.official_measurements enable row level security;
alter table public.official_measurement_documents enable row level security;
alter table public.official_measurement_lines enable row level security;
alter table public.audit_logs enable row level security;
alter table public.technical_events enable row level security;
alter table public.app_versions enable row level security;

-- Profiles: own row for everybody (an inactive one too, so the app can tell the user why it
-- signs them out), all rows for the office. No write policy: only the server writes them.
create policy profiles_select_own on public.profiles for select to authenticated
  using (id = (select auth.uid()));
create policy profiles_select_office on public.profiles for select to authenticated
  using ((select private.is_office()));

-- Master data: workers read the active rows (and their own crew), the office everything.
create policy crews_select on public.crews for select to authenticated
  using ((select private.is_office())
         or (active and (select private.app_role()) is not null)
         or id = (select private.my_crew_id()));
create policy crews_insert on public.crews for insert to authenticated
  with check ((select private.is_office()));
create policy crews_update on public.crews for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create policy projects_select on public.projects for select to authenticated
  using ((select private.is_office()) or (active and (select private.app_role()) is not null));
create policy projects_insert on public.projects for insert to authenticated
  with check ((select private.is_office()));
create policy projects_update on public.projects for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create policy distribution_points_select on public.distribution_points for select to authenticated
  using ((select private.is_office()) or (active and (select private.app_role()) is not null));
create policy distribution_points_insert on public.distribution_points for insert to authenticated
  with check ((select private.is_office()));
create policy distribution_points_update on public.distribution_points for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create policy productivity_configurations_select on public.productivity_configurations
  for select to authenticated
  using ((select private.is_office()) or (active and (select private.app_role()) is not null));
create policy productivity_configurations_insert on public.productivity_configurations
  for insert to authenticated with check ((select private.is_office()));
create policy productivity_configurations_update on public.productivity_configurations
  for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

-- Daily reports: a worker sees and writes its own crew's rows only, inserts them under its own
-- user id, and may change a row only while it is a draft or the office asked for a correction.
-- Deleting goes through admin_delete_report.
create policy daily_reports_select on public.daily_reports for select to authenticated
  using ((select private.is_office())
         or ((select private.is_worker()) and crew_id = (select private.my_crew_id())));
create policy daily_reports_insert on public.daily_reports for insert to authenticated
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and crew_id = (select private.my_crew_id())
                  and crew_code = (select private.my_crew_code())
                  and created_by = (select auth.uid())));
create policy daily_reports_update on public.daily_reports for update to authenticated
  using ((select private.is_office())
         or ((select private.is_worker())
             and crew_id = (select private.my_crew_id())
             and (status = 'draft' or correction_status = 'requested')))
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and crew_id = (select private.my_crew_id())
                  and crew_code = (select private.my_crew_code())));

-- Media rows: a worker lists its crew's files and writes rows for its crew's reports, under its
-- own user id and its own storage folder.
create policy media_files_select on public.media_files for select to authenticated
  using ((select private.is_office())
         or ((select private.is_worker())
             and (uploaded_by = (select auth.uid()) or private.is_my_crew_report(report_id::text))));
create policy media_files_insert on public.media_files for insert to authenticated
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and uploaded_by = (select auth.uid())
                  and split_part(object_path, '/', 1) = (select auth.uid())::text
                  and private.is_my_crew_report(report_id::text)));
create policy media_files_update on public.media_files for update to authenticated
  using ((select private.is_office())
         or ((select private.is_worker()) and uploaded_by = (select auth.uid())))
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and uploaded_by = (select auth.uid())
                  and split_part(object_path, '/', 1) = (select auth.uid())::text
                  and private.is_my_crew_report(report_id::text)));

-- Official measurements belong to the office alone. Lines normally arrive through
-- validate_official_measurement; a backup restore upserts them directly.
create policy official_measurements_select on public.official_measurements for select to authenticated
  using ((select private.is_office()));
create policy official_measurements_insert on public.official_measurements for insert to authenticated
  with check ((select private.is_office()));
create policy official_measurements_update on public.official_measurements for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create policy official_measurement_documents_select on public.official_measurement_documents
  for select to authenticated using ((select private.is_office()));
create policy official_measurement_documents_insert on public.official_measurement_documents
  for insert to authenticated with check ((select private.is_office()));
create policy official_measurement_documents_update on public.official_measurement_documents
  for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create policy official_measurement_lines_select on public.official_measurement_lines
  for select to authenticated using ((select private.is_office()));
create policy official_measurement_lines_insert on public.official_measurement_lines
  for insert to authenticated with check ((select private.is_office()));
create policy official_measurement_lines_update on public.official_measurement_lines
  for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

-- Audit and snapshots are written by the server only.
create policy audit_logs_select on public.audit_logs for select to authenticated
  using ((select private.is_office()));
create policy daily_productivity_snapshots_select on public.daily_productivity_snapshots
  for select to authenticated using ((select private.is_office()));

-- Technical events: every signed-in user records its own; the office reads them all.
create policy technical_events_select on public.technical_events for select to authenticated
  using ((select private.is_office()));
create policy technical_events_insert on public.technical_events for insert to authenticated
  with check (user_id = (select auth.uid()) and (select private.app_role()) is not null);

-- Versions are published by the operator (see supabase/README.md); users read the active ones.
create policy app_versions_select on public.app_versions for select to authenticated
  using ((select private.is_office()) or (active and (select private.app_role()) is not null));
