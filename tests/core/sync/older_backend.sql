-- A backend from before the asphalt, frozen-threshold and correction columns of daily_reports:
-- the columns go, and with them what refers to them (the workers' update rule, the correction
-- guard, the daily snapshots that read the frozen thresholds).
drop trigger daily_reports_snapshot on public.daily_reports;
drop policy daily_reports_update on public.daily_reports;
alter table public.daily_reports
  drop column asphalt_restoration_meters,
  drop column asphalt_overwidth_meters,
  drop column productivity_red_below,
  drop column productivity_green_from,
  drop column productivity_formula,
  drop column correction_status,
  drop column correction_reason;
create policy daily_reports_update on public.daily_reports for update to authenticated
  using ((select private.is_office())
         or ((select private.is_worker()) and crew_id = (select private.my_crew_id())
             and deleted_at is null and status = 'draft'))
  with check ((select private.is_office())
              or ((select private.is_worker()) and crew_id = (select private.my_crew_id())
                  and crew_code = (select private.my_crew_code())));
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
  return new;
end
$$;
notify pgrst;
