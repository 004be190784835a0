-- A report the office deleted (deleted_at set) is gone for the crews: workers neither read nor
-- change it, nor its photos and videos. The office still sees it, for the record and for backups.

-- The uuid a text names, or null: storage paths and other texts are checked without a cast error.
create function private.uuid_or_null(value text) returns uuid
language sql immutable set search_path = '' as $$
  select case when value ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
              then value::uuid end
$$;

-- True when the id names a report of the caller's crew that the office has not deleted.
create function private.is_my_live_crew_report(report uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.daily_reports r
     where r.id = report and r.crew_id = private.my_crew_id() and r.deleted_at is null
  )
$$;

grant execute on function private.uuid_or_null(text), private.is_my_live_crew_report(uuid)
  to anon, authenticated, service_role;

drop policy daily_reports_select on public.daily_reports;
create policy daily_reports_select on public.daily_reports for select to authenticated
  using ((select private.is_office())
         or ((select private.is_worker()) and crew_id = (select private.my_crew_id()) and deleted_at is null));

drop policy daily_reports_update on public.daily_reports;
create policy daily_reports_update on public.daily_reports for update to authenticated
  using ((select private.is_office())
         or ((select private.is_worker())
             and crew_id = (select private.my_crew_id())
             and deleted_at is null
             and (status = 'draft' or correction_status = 'requested')))
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and crew_id = (select private.my_crew_id())
                  and crew_code = (select private.my_crew_code())));
