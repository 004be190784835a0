-- Object paths name one report that the writer may write, in the shape the devices write them:
--   report-media        "{userId}/{reportId}/{incidentId or report}/{fileName}", the file name made
--                       of A-Z, a-z, 0-9, ".", "_" and "-";
--   official-documents  "{userId}/{officialId}/{documentId}.{extension}".
-- A backup turns every path into an archive entry name, so a dot segment, an empty segment, a
-- backslash or a control character would let an entry land outside the folder it is extracted to.
-- The office writes paths of every user (a restore uploads them as they were); a worker writes
-- only below its own user id and for a live report of its crew.

create function private.is_report_media_path(path text) returns boolean
language sql immutable set search_path = '' as $$
  -- The file name's character class keeps out separators, backslashes and control characters.
  select coalesce(
    array_length(string_to_array(path, '/'), 1) = 4
    and private.uuid_or_null(split_part(path, '/', 1)) is not null
    and private.uuid_or_null(split_part(path, '/', 2)) is not null
    and (split_part(path, '/', 3) = 'report' or private.uuid_or_null(split_part(path, '/', 3)) is not null)
    and split_part(path, '/', 4) ~ '^[A-Za-z0-9._-]+$'
    and split_part(path, '/', 4) not in ('.', '..'),
    false)
$$;

create function private.is_official_document_path(path text) returns boolean
language sql immutable set search_path = '' as $$
  select coalesce(
    array_length(string_to_array(path, '/'), 1) = 3
    and private.uuid_or_null(split_part(path, '/', 1)) is not null
    and private.uuid_or_null(split_part(path, '/', 2)) is not null
    and split_part(path, '/', 3)
        ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.[^.\\\x01-\x1f\x7f]+$',
    false)
$$;

-- No empty, "." or ".." segment, no backslash, no control character.
create function private.is_safe_object_path(path text) returns boolean
language sql immutable set search_path = '' as $$
  select coalesce(
    path !~ '[\\\x01-\x1f\x7f]'
    and not exists (select 1 from unnest(string_to_array(path, '/')) s where s in ('', '.', '..')),
    false)
$$;

-- A media row's path names its own report, and its incident for incident files.
create function private.is_media_file_path(path text, report uuid, parent text, incident uuid) returns boolean
language sql immutable set search_path = '' as $$
  select coalesce(
    private.is_report_media_path(path)
    and private.uuid_or_null(split_part(path, '/', 2)) = report
    and case parent when 'report' then split_part(path, '/', 3) = 'report'
                    else private.uuid_or_null(split_part(path, '/', 3)) = incident end,
    false)
$$;

grant execute on function private.is_report_media_path(text), private.is_official_document_path(text),
  private.is_safe_object_path(text), private.is_media_file_path(text, uuid, text, uuid)
  to anon, authenticated, service_role;

-- Constraints hold for every writer, the secret key included; rows written before them are kept.
alter table public.media_files add constraint media_files_object_path_check
  check (private.is_media_file_path(object_path, report_id, parent_type, incident_id)) not valid;
alter table public.official_measurement_documents add constraint official_measurement_documents_object_path_check
  check (object_path is null or private.is_safe_object_path(object_path)) not valid;

-- media_files ---------------------------------------------------------------------------------

drop policy media_files_select on public.media_files;
create policy media_files_select on public.media_files for select to authenticated
  using ((select private.is_office())
         or ((select private.is_worker()) and private.is_my_live_crew_report(report_id)));

drop policy media_files_insert on public.media_files;
create policy media_files_insert on public.media_files for insert to authenticated
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and uploaded_by = (select auth.uid())
                  and split_part(object_path, '/', 1) = (select auth.uid())::text
                  and private.is_my_live_crew_report(report_id)));

drop policy media_files_update on public.media_files;
create policy media_files_update on public.media_files for update to authenticated
  using ((select private.is_office())
         or ((select private.is_worker())
             and uploaded_by = (select auth.uid())
             and private.is_my_live_crew_report(report_id)))
  with check ((select private.is_office())
              or ((select private.is_worker())
                  and uploaded_by = (select auth.uid())
                  and split_part(object_path, '/', 1) = (select auth.uid())::text
                  and private.is_my_live_crew_report(report_id)));

-- report-media --------------------------------------------------------------------------------

drop policy report_media_select on storage.objects;
create policy report_media_select on storage.objects for select to authenticated
  using (bucket_id = 'report-media'
         and ((select private.is_office())
              or ((select private.is_worker())
                  and private.is_my_live_crew_report(private.uuid_or_null(split_part(name, '/', 2))))));

drop policy report_media_insert on storage.objects;
create policy report_media_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'report-media'
              and private.is_report_media_path(name)
              and ((select private.is_office())
                   or ((select private.is_worker())
                       and split_part(name, '/', 1) = (select auth.uid())::text
                       and private.is_my_live_crew_report(private.uuid_or_null(split_part(name, '/', 2))))));

drop policy report_media_update on storage.objects;
create policy report_media_update on storage.objects for update to authenticated
  using (bucket_id = 'report-media'
         and ((select private.is_office())
              or ((select private.is_worker())
                  and split_part(name, '/', 1) = (select auth.uid())::text
                  and private.is_my_live_crew_report(private.uuid_or_null(split_part(name, '/', 2))))))
  with check (bucket_id = 'report-media'
              and private.is_report_media_path(name)
              and ((select private.is_office())
                   or ((select private.is_worker())
                       and split_part(name, '/', 1) = (select auth.uid())::text
                       and private.is_my_live_crew_report(private.uuid_or_null(split_part(name, '/', 2))))));

-- official-documents --------------------------------------------------------------------------

drop policy official_documents_insert on storage.objects;
create policy official_documents_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'official-documents' and (select private.is_office())
              and private.is_official_document_path(name));

drop policy official_documents_update on storage.objects;
create policy official_documents_update on storage.objects for update to authenticated
  using (bucket_id = 'official-documents' and (select private.is_office()))
  with check (bucket_id = 'official-documents' and (select private.is_office())
              and private.is_official_document_path(name));

-- Replaced by is_my_live_crew_report: it cast any text to a uuid and knew nothing of deletions.
drop function private.is_my_crew_report(text);
