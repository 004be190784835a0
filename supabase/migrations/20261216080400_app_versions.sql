-- The office publishes new versions of the application (and withdraws them with active = false);
-- workers only read the active ones. Each change leaves an audit row like other master data.

create policy app_versions_insert on public.app_versions for insert to authenticated
  with check ((select private.is_office()));
create policy app_versions_update on public.app_versions for update to authenticated
  using ((select private.is_office())) with check ((select private.is_office()));

create trigger audit_master_data after insert or update on public.app_versions
  for each row execute function private.audit_master_data();
