-- The official metres of a daily report, and the official measurement and reference they come
-- from, are derived data: validate_official_measurement and void_official_measurement keep them in
-- step with the validated official reports. A device pushes its own copy of a report, which may
-- predate the last validation (a validation does not change the revision), so nothing a client
-- writes into these three columns is kept.

-- What the live validated official reports say about one report: the most recently validated one
-- that links it, and the sum, in line order, of its productive lines for that report (0 when the
-- report is linked by other lines only). No row when none links it.
create function private.official_link(report uuid)
returns table (measurement_id uuid, reference text, meters double precision)
language sql stable security definer set search_path = '' as $$
  select m.id, m.reference,
         coalesce((select sum(l.quantity order by l.sort_order, l.id)
                     from public.official_measurement_lines l
                    where l.official_measurement_id = m.id and l.daily_report_id = report
                      and l.category in ('Zanja', 'Cruce', 'Acometida') and l.unit = 'm' and l.quantity > 0), 0)
    from public.official_measurements m
   where m.status = 'validated' and m.deleted_at is null
     and exists (select 1 from public.official_measurement_lines l
                  where l.official_measurement_id = m.id and l.daily_report_id = report)
   order by m.validated_at desc nulls last, m.id
   limit 1
$$;

-- Runs as the caller, so that current_user tells an API write (any key, any role) from one made
-- inside a server function. An update keeps what the server last wrote; an insert takes what the
-- live measurements say, which also covers a report restored after its official report.
create function private.keep_official_columns() returns trigger
language plpgsql set search_path = '' as $$
declare
  link record;
begin
  if current_user not in ('authenticated', 'anon', 'service_role') then
    return new;
  end if;
  if tg_op = 'UPDATE' then
    new.validated_productive_meters := old.validated_productive_meters;
    new.official_measurement_id := old.official_measurement_id;
    new.official_reference := old.official_reference;
  else
    select * into link from private.official_link(new.id);
    new.validated_productive_meters := link.meters;
    new.official_measurement_id := link.measurement_id;
    new.official_reference := link.reference;
  end if;
  return new;
end
$$;

create trigger keep_official_columns before insert or update on public.daily_reports
  for each row execute function private.keep_official_columns();

-- The older guard no longer needs its own handling of the official columns.
create or replace function private.guard_daily_report() returns trigger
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
    new.correction_reason := null;
    if new.correction_status = 'requested' then
      new.correction_status := 'none';
    end if;
  else
    new.correction_reason := old.correction_reason;
    if new.correction_status = 'requested' and old.correction_status is distinct from 'requested' then
      new.correction_status := old.correction_status;
    end if;
  end if;
  return new;
end
$$;

revoke execute on function private.keep_official_columns() from public, anon, authenticated;
grant execute on function private.official_link(uuid) to anon, authenticated, service_role;
