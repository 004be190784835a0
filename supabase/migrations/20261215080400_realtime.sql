-- The office dashboard follows every change of daily_reports; a soft delete is an update.
alter publication supabase_realtime add table public.daily_reports;
