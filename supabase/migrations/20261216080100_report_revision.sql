-- daily_reports.revision is the row's version: every device guards its update with the revision
-- it started from. It therefore only moves forward, one step at a time: a client that could set
-- it backwards would overwrite newer data without a conflict, and one that set it to the largest
-- integer would make every later push and correction of the row overflow.

-- An insert starts at 1; a client update keeps the revision or advances it by exactly one.
-- Server functions (current_user is the owner) keep it in range themselves.
create function private.guard_report_revision() returns trigger
language plpgsql set search_path = '' as $$
begin
  if current_user not in ('authenticated', 'anon', 'service_role') then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.revision := 1;
  elsif new.revision is distinct from old.revision
        and new.revision::bigint is distinct from old.revision::bigint + 1 then
    raise exception 'La revisión del parte solo puede quedar en % o pasar a %; llegó %.',
      old.revision, old.revision::bigint + 1, coalesce(new.revision::text, 'vacía')
      using errcode = '22023';
  end if;
  return new;
end
$$;

create trigger guard_report_revision before insert or update on public.daily_reports
  for each row execute function private.guard_report_revision();

-- The next revision a server function gives a row; a row at the largest integer cannot take one.
create function private.next_revision(current_revision integer) returns integer
language plpgsql immutable set search_path = '' as $$
begin
  if current_revision >= 2147483647 then
    raise exception 'El parte ya no admite más revisiones.' using errcode = '22003';
  end if;
  return greatest(coalesce(current_revision, 0), 0) + 1;
end
$$;

create or replace function public.request_report_correction(target_report_id uuid, reason text) returns void
language plpgsql security definer set search_path = '' as $$
declare
  report public.daily_reports;
  clean_reason text := btrim(coalesce(reason, ''));
  next integer;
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
  next := private.next_revision(report.revision);
  update public.daily_reports
     set correction_status = 'requested', correction_reason = clean_reason, revision = next
   where id = target_report_id;
  perform private.audit('request_report_correction', 'daily_reports', target_report_id::text,
    jsonb_build_object('correction_status', report.correction_status,
                       'correction_reason', report.correction_reason, 'revision', report.revision),
    jsonb_build_object('correction_status', 'requested', 'correction_reason', clean_reason,
                       'revision', next));
end
$$;

revoke execute on function private.guard_report_revision(), private.next_revision(integer)
  from public, anon, authenticated;
