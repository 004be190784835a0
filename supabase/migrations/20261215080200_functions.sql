-- Server-side behaviour: columns the server keeps for the devices, the daily snapshots, the
-- audit trail of office changes, and the database functions the application calls by name.

create function private.require_office() returns void
language plpgsql stable security definer set search_path = '' as $$
begin
  if not private.is_office() then
    raise exception 'Solo oficina o administración pueden hacer esta operación.'
      using errcode = '42501';
  end if;
end
$$;

create function private.audit(action text, entity_type text, entity_id text,
                              old_data jsonb, new_data jsonb) returns void
language sql security definer set search_path = '' as $$
  insert into public.audit_logs (actor_id, actor_role, action, entity_type, entity_id, old_data, new_data)
  values (auth.uid(), private.app_role(), action, entity_type, entity_id, old_data, new_data)
$$;

-- daily_reports: columns the server owns -----------------------------------------------------

-- Direct writes through the API cannot set deleted_at (only admin_delete_report does), nor
-- rewrite who created a row. Workers cannot set what the office decides: the official metres of
-- a validated measurement and a correction request; they can only answer one ("corrected").
-- Runs as the caller: current_user tells a direct API write from one made by a server function.
create function private.guard_daily_report() returns trigger
language plpgsql set search_path = '' as $$
begin
  new.updated_at := now();
  if current_user not in ('authenticated', 'anon') then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.deleted_at := null;
  else
    new.deleted_at := old.deleted_at;
    new.created_by := old.created_by;
    new.created_at := old.created_at;
  end if;
  if private.is_office() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.official_measurement_id := null;
    new.official_reference := null;
    new.validated_productive_meters := null;
    new.correction_reason := null;
    if new.correction_status = 'requested' then
      new.correction_status := 'none';
    end if;
  else
    new.official_measurement_id := old.official_measurement_id;
    new.official_reference := old.official_reference;
    new.validated_productive_meters := old.validated_productive_meters;
    new.correction_reason := old.correction_reason;
    if new.correction_status = 'requested' and old.correction_status is distinct from 'requested' then
      new.correction_status := old.correction_status;
    end if;
  end if;
  return new;
end
$$;

create trigger guard_daily_report before insert or update on public.daily_reports
  for each row execute function private.guard_daily_report();

-- Daily productivity snapshots ----------------------------------------------------------------

-- Recomputes the snapshot of one crew and day from its sent, non-deleted reports, with the
-- rules the devices use: official metres replace provisional ones, only normal days count,
-- the day's light comes from the sum and the thresholds frozen in the last sent normal report.
create function private.refresh_daily_snapshot(key text, day date) returns void
language plpgsql security definer set search_path = '' as $$
declare
  first_report record;
  last_normal record;
  n_reports integer;
  n_normal integer;
  total double precision;
  fallback_red double precision;
  fallback_green double precision;
  red double precision;
  green double precision;
  colour text;
begin
  if key is null or day is null then
    return;
  end if;

  select count(*),
         count(*) filter (where workday_type = 'normal'),
         coalesce(sum(case when workday_type = 'normal'
                           then coalesce(validated_productive_meters, provisional_productive_meters, 0)
                      end), 0)
    into n_reports, n_normal, total
    from public.daily_reports
   where upper(btrim(crew_code)) = key and work_date = day
     and status = 'sent' and deleted_at is null;

  if n_reports = 0 then
    delete from public.daily_productivity_snapshots where crew_key = key and work_date = day;
    return;
  end if;

  select crew_id, crew_code into first_report
    from public.daily_reports
   where upper(btrim(crew_code)) = key and work_date = day
     and status = 'sent' and deleted_at is null
   order by created_at, id
   limit 1;

  select productivity_red_below, productivity_green_from into last_normal
    from public.daily_reports
   where upper(btrim(crew_code)) = key and work_date = day
     and status = 'sent' and deleted_at is null
     and (workday_type = 'normal' or n_normal = 0)
   order by case when n_normal = 0 then null else coalesce(submitted_at, client_updated_at) end desc nulls last,
            created_at, id
   limit 1;

  select c.red_below, c.green_from into fallback_red, fallback_green
    from public.productivity_configurations c
   where c.active and (c.crew_id = first_report.crew_id or c.crew_id is null)
   order by (c.crew_id is null), c.created_at desc
   limit 1;

  red := coalesce(last_normal.productivity_red_below, fallback_red, 80);
  green := coalesce(last_normal.productivity_green_from, fallback_green, 120);
  colour := case when n_normal = 0 then 'negro'
                 when total < red then 'rojo'
                 when total < green then 'amarillo'
                 else 'verde' end;

  insert into public.daily_productivity_snapshots as s
    (crew_key, work_date, crew_id, crew_code, report_count, normal_report_count, total_meters,
     average_meters, red_below, green_from, light, updated_at)
  values (key, day, first_report.crew_id, first_report.crew_code, n_reports, n_normal, total,
          case when n_normal = 0 then 0 else total / n_normal end, red, green, colour, now())
  on conflict (crew_key, work_date) do update set
    crew_id = excluded.crew_id, crew_code = excluded.crew_code,
    report_count = excluded.report_count, normal_report_count = excluded.normal_report_count,
    total_meters = excluded.total_meters, average_meters = excluded.average_meters,
    red_below = excluded.red_below, green_from = excluded.green_from,
    light = excluded.light, updated_at = excluded.updated_at;
end
$$;

create function private.daily_reports_snapshot() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    perform private.refresh_daily_snapshot(upper(btrim(old.crew_code)), old.work_date);
  end if;
  if tg_op in ('INSERT', 'UPDATE') then
    if tg_op = 'INSERT' or upper(btrim(new.crew_code)) is distinct from upper(btrim(old.crew_code))
       or new.work_date is distinct from old.work_date then
      perform private.refresh_daily_snapshot(upper(btrim(new.crew_code)), new.work_date);
    end if;
  end if;
  return null;
end
$$;

create trigger daily_reports_snapshot after insert or update or delete on public.daily_reports
  for each row execute function private.daily_reports_snapshot();

-- Audit of master data changed by the office ----------------------------------------------------

create function private.audit_master_data() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  before_row jsonb;
  after_row jsonb := to_jsonb(new);
begin
  if auth.uid() is null then
    return null;
  end if;
  if tg_op = 'UPDATE' then
    before_row := to_jsonb(old);
    -- A restore upserts every row again; unchanged rows are no action of anybody.
    if (before_row - 'updated_at') = (after_row - 'updated_at') then
      return null;
    end if;
  end if;
  perform private.audit(lower(tg_op), tg_table_name, after_row ->> 'id', before_row, after_row);
  return null;
end
$$;

create trigger audit_master_data after insert or update on public.crews
  for each row execute function private.audit_master_data();
create trigger audit_master_data after insert or update on public.projects
  for each row execute function private.audit_master_data();
create trigger audit_master_data after insert or update on public.distribution_points
  for each row execute function private.audit_master_data();
create trigger audit_master_data after insert or update on public.productivity_configurations
  for each row execute function private.audit_master_data();

-- Functions called by the application -----------------------------------------------------------

-- The first-login screen calls this after the user has set a personal password.
create function public.complete_first_login() returns void
language plpgsql security definer set search_path = '' as $$
begin
  if private.app_role() is null then
    raise exception 'Sesión no iniciada' using errcode = '42501';
  end if;
  update public.profiles set must_change_password = false where id = auth.uid();
end
$$;

create function public.admin_delete_report(target_report_id uuid) returns void
language plpgsql security definer set search_path = '' as $$
declare
  report public.daily_reports;
begin
  perform private.require_office();
  select * into report from public.daily_reports where id = target_report_id for update;
  if not found then
    raise exception 'El parte no existe.' using errcode = 'P0002';
  end if;
  if report.deleted_at is not null then
    return;
  end if;
  update public.daily_reports set deleted_at = now() where id = target_report_id;
  perform private.audit('admin_delete_report', 'daily_reports', target_report_id::text,
                        to_jsonb(report), null);
end
$$;

create function public.request_report_correction(target_report_id uuid, reason text) returns void
language plpgsql security definer set search_path = '' as $$
declare
  report public.daily_reports;
  clean_reason text := btrim(coalesce(reason, ''));
begin
  perform private.require_office();
  if clean_reason = '' then
    raise exception 'Indica el motivo de la corrección.' using errcode = '22023';
  end if;
  select * into report from public.daily_reports where id = target_report_id for update;
  if not found or report.deleted_at is not null then
    raise exception 'El parte no existe.' using errcode = 'P0002';
  end if;
  -- A newer revision makes every device take the row again on its next pull.
  update public.daily_reports
     set correction_status = 'requested', correction_reason = clean_reason,
         revision = coalesce(report.revision, 0) + 1
   where id = target_report_id;
  perform private.audit('request_report_correction', 'daily_reports', target_report_id::text,
    jsonb_build_object('correction_status', report.correction_status,
                       'correction_reason', report.correction_reason, 'revision', report.revision),
    jsonb_build_object('correction_status', 'requested', 'correction_reason', clean_reason,
                       'revision', coalesce(report.revision, 0) + 1));
end
$$;

-- Stores the lines, marks the measurement validated and writes its official metres into the
-- linked reports: per report the sum, in line order, of the productive lines (Zanja, Cruce,
-- Acometida in metres with a positive quantity), 0 for a linked report without any; reports
-- this measurement no longer links lose its metres.
create function public.validate_official_measurement(target_official_id uuid, official_summary text,
                                                     line_items jsonb) returns void
language plpgsql security definer set search_path = '' as $$
declare
  measurement public.official_measurements;
  item jsonb;
  item_index bigint;
  line_ids uuid[] := '{}';
  old_lines jsonb;
  new_lines jsonb;
  linked uuid[];
  linked_report uuid;
  line_quantity double precision;
  content_changed boolean;
  meters double precision;
  total double precision := 0;
  reports_changed integer := 0;
  n integer;
begin
  perform private.require_office();
  select * into measurement from public.official_measurements where id = target_official_id for update;
  if not found or measurement.deleted_at is not null then
    raise exception 'El parte oficial no existe.' using errcode = 'P0002';
  end if;
  if line_items is null or jsonb_typeof(line_items) = 'null' then
    line_items := '[]'::jsonb;
  end if;
  if jsonb_typeof(line_items) <> 'array' then
    raise exception 'Las partidas deben ser una lista.' using errcode = '22023';
  end if;

  select coalesce(jsonb_agg(to_jsonb(l) - 'created_at' order by l.id), '[]'::jsonb) into old_lines
    from public.official_measurement_lines l where l.official_measurement_id = target_official_id;

  for item, item_index in select e.value, e.ordinality - 1 from jsonb_array_elements(line_items) with ordinality e
  loop
    if jsonb_typeof(item) <> 'object' or coalesce(item ->> 'id', '') = '' then
      raise exception 'Cada partida necesita un identificador.' using errcode = '22023';
    end if;
    insert into public.official_measurement_lines as l
      (id, official_measurement_id, daily_report_id, category, description, surface, zone,
       quantity, unit, people, hours, sort_order)
    values ((item ->> 'id')::uuid, target_official_id,
            nullif(item ->> 'daily_report_id', '')::uuid,
            coalesce(item ->> 'category', 'Otro'),
            coalesce(item ->> 'description', ''),
            nullif(item ->> 'surface', ''),
            nullif(item ->> 'zone', ''),
            (item ->> 'quantity')::double precision,
            coalesce(item ->> 'unit', 'ud'),
            trunc((item ->> 'people')::numeric)::bigint,
            (item ->> 'hours')::double precision,
            coalesce(trunc((item ->> 'sort_order')::numeric)::integer, item_index::integer))
    on conflict (id) do update set
      official_measurement_id = excluded.official_measurement_id,
      daily_report_id = excluded.daily_report_id, category = excluded.category,
      description = excluded.description, surface = excluded.surface, zone = excluded.zone,
      quantity = excluded.quantity, unit = excluded.unit, people = excluded.people,
      hours = excluded.hours, sort_order = excluded.sort_order;
    line_ids := line_ids || (item ->> 'id')::uuid;
  end loop;

  delete from public.official_measurement_lines
   where official_measurement_id = target_official_id and not (id = any (line_ids));

  select coalesce(jsonb_agg(to_jsonb(l) - 'created_at' order by l.id), '[]'::jsonb) into new_lines
    from public.official_measurement_lines l where l.official_measurement_id = target_official_id;

  linked := array(select distinct l.daily_report_id from public.official_measurement_lines l
                   where l.official_measurement_id = target_official_id and l.daily_report_id is not null);

  foreach linked_report in array linked loop
    meters := 0;
    for line_quantity in
      select l.quantity from public.official_measurement_lines l
       where l.official_measurement_id = target_official_id and l.daily_report_id = linked_report
         and l.category in ('Zanja', 'Cruce', 'Acometida') and l.unit = 'm' and l.quantity > 0
       order by l.sort_order, l.id
    loop
      meters := meters + line_quantity;
    end loop;
    -- Unchanged rows are left alone: the screens validate again on every refresh and each
    -- write would wake every office dashboard.
    update public.daily_reports
       set validated_productive_meters = meters, official_measurement_id = target_official_id,
           official_reference = measurement.reference
     where id = linked_report
       and (validated_productive_meters is distinct from meters
            or official_measurement_id is distinct from target_official_id
            or official_reference is distinct from measurement.reference);
    get diagnostics n = row_count;
    reports_changed := reports_changed + n;
  end loop;

  update public.daily_reports
     set validated_productive_meters = null, official_measurement_id = null, official_reference = null
   where official_measurement_id = target_official_id and not (id = any (linked));
  get diagnostics n = row_count;
  reports_changed := reports_changed + n;

  for line_quantity in
    select l.quantity from public.official_measurement_lines l
     where l.official_measurement_id = target_official_id
       and l.category in ('Zanja', 'Cruce', 'Acometida') and l.unit = 'm' and l.quantity > 0
     order by l.sort_order, l.id
  loop
    total := total + line_quantity;
  end loop;

  content_changed := measurement.status is distinct from 'validated' or old_lines <> new_lines
                     or measurement.summary is distinct from coalesce(official_summary, '');
  update public.official_measurements
     set status = 'validated', summary = coalesce(official_summary, ''), official_meters = total,
         validated_at = case when content_changed or validated_at is null then now() else validated_at end,
         validated_by = case when content_changed or validated_by is null then auth.uid() else validated_by end
   where id = target_official_id;

  -- Validating again with nothing new is not an action worth a trace.
  if content_changed or reports_changed > 0 then
    perform private.audit('validate_official_measurement', 'official_measurements',
      target_official_id::text,
      jsonb_build_object('status', measurement.status, 'summary', measurement.summary, 'lines', old_lines),
      jsonb_build_object('status', 'validated', 'summary', coalesce(official_summary, ''),
                         'lines', new_lines, 'linked_reports', to_jsonb(linked),
                         'official_meters', total));
  end if;
end
$$;

-- Hides the measurement; its documents, lines and audit stay for the record.
create function public.void_official_measurement(target_official_id uuid) returns void
language plpgsql security definer set search_path = '' as $$
declare
  measurement public.official_measurements;
  unlinked jsonb;
begin
  perform private.require_office();
  select * into measurement from public.official_measurements where id = target_official_id for update;
  if not found then
    raise exception 'El parte oficial no existe.' using errcode = 'P0002';
  end if;
  if measurement.deleted_at is not null then
    return;
  end if;
  with cleared as (
    update public.daily_reports
       set validated_productive_meters = null, official_measurement_id = null, official_reference = null
     where official_measurement_id = target_official_id
    returning id
  )
  select coalesce(jsonb_agg(id), '[]'::jsonb) into unlinked from cleared;
  update public.official_measurements set deleted_at = now(), deleted_by = auth.uid()
   where id = target_official_id;
  perform private.audit('void_official_measurement', 'official_measurements', target_official_id::text,
                        to_jsonb(measurement), jsonb_build_object('unlinked_reports', unlinked));
end
$$;

-- For manage-user only: whether an account has left anything that must be kept.
create function public.account_has_activity(target_user_id uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.daily_reports where created_by = target_user_id)
      or exists (select 1 from public.media_files where uploaded_by = target_user_id)
      or exists (select 1 from public.official_measurements
                  where target_user_id in (created_by, validated_by, deleted_by))
      or exists (select 1 from public.technical_events where user_id = target_user_id)
      or exists (select 1 from public.audit_logs where actor_id = target_user_id)
      or exists (select 1 from storage.objects
                  where owner = target_user_id or split_part(name, '/', 1) = target_user_id::text)
$$;

revoke execute on function public.complete_first_login(), public.admin_delete_report(uuid),
  public.request_report_correction(uuid, text),
  public.validate_official_measurement(uuid, text, jsonb),
  public.void_official_measurement(uuid), public.account_has_activity(uuid)
  from public, anon;
grant execute on function public.complete_first_login(), public.admin_delete_report(uuid),
  public.request_report_correction(uuid, text),
  public.validate_official_measurement(uuid, text, jsonb),
  public.void_official_measurement(uuid)
  to authenticated, service_role;
revoke execute on function public.account_has_activity(uuid) from authenticated;
grant execute on function public.account_has_activity(uuid) to service_role;

-- Internal pieces run only inside the functions and triggers above.
revoke execute on function private.require_office(), private.audit(text, text, text, jsonb, jsonb),
  private.refresh_daily_snapshot(text, date), private.guard_daily_report(),
  private.daily_reports_snapshot(), private.audit_master_data(), private.set_updated_at()
  from public, anon, authenticated;
