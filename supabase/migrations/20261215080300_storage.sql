-- Private buckets for report media and official report images. Object paths start with the
-- uploader's user id: "{userId}/{reportId}/{incidentId or report}/{file}" in report-media,
-- "{userId}/{officialId}/{documentId}.{ext}" in official-documents.

insert into storage.buckets (id, name, public)
values ('report-media', 'report-media', false),
       ('official-documents', 'official-documents', false)
on conflict (id) do nothing;

-- A worker writes only below its own user id and reads every file of its crew's reports; the
-- office reads everything and may write anywhere (a backup restore uploads other users' files).
create policy report_media_select on storage.objects for select to authenticated
  using (bucket_id = 'report-media'
         and ((select private.is_office())
              or ((select private.is_worker())
                  and ((storage.foldername(name))[1] = (select auth.uid())::text
                       or private.is_my_crew_report((storage.foldername(name))[2])))));
create policy report_media_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'report-media'
              and ((select private.is_office())
                   or ((select private.is_worker())
                       and (storage.foldername(name))[1] = (select auth.uid())::text)));
create policy report_media_update on storage.objects for update to authenticated
  using (bucket_id = 'report-media'
         and ((select private.is_office())
              or ((select private.is_worker())
                  and (storage.foldername(name))[1] = (select auth.uid())::text)))
  with check (bucket_id = 'report-media'
              and ((select private.is_office())
                   or ((select private.is_worker())
                       and (storage.foldername(name))[1] = (select auth.uid())::text)));

create policy official_documents_select on storage.objects for select to authenticated
  using (bucket_id = 'official-documents' and (select private.is_office()));
create policy official_documents_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'official-documents' and (select private.is_office()));
create policy official_documents_update on storage.objects for update to authenticated
  using (bucket_id = 'official-documents' and (select private.is_office()))
  with check (bucket_id = 'official-documents' and (select private.is_office()));
