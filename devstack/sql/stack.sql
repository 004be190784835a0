-- The local stack's own bookkeeping, applied after the migrations: auth sessions and refresh tokens,
-- stored object bytes, and the change feed behind realtime. Nothing here is deployed.

create schema if not exists devstack;
revoke all on schema devstack from public;

create table if not exists devstack.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  refreshed_at timestamptz
);

create table if not exists devstack.refresh_tokens (
  id bigserial primary key,
  token text not null unique,
  session_id uuid not null references devstack.sessions (id) on delete cascade,
  parent text,
  revoked boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Object bytes live beside storage.objects; the gateway writes them in the same transaction that
-- inserted the row under the caller's role, so a refused upload stores nothing.
create table if not exists devstack.object_data (
  object_id uuid primary key references storage.objects (id) on delete cascade,
  data bytea not null
);

-- The gateway's REST login reaches the bytes only after row-level security has let it see the row.
grant usage on schema devstack to authenticator;
grant select, insert, update, delete on devstack.object_data to authenticator;

-- Realtime: every change of a table in publication supabase_realtime lands here and is announced
-- with NOTIFY; the gateway reads it by id (NOTIFY payloads are too small for whole rows).
create table if not exists devstack.realtime_changes (
  id bigserial primary key,
  schema_name text not null,
  table_name text not null,
  type text not null,
  record jsonb,
  old_record jsonb,
  commit_timestamp timestamptz not null default now()
);

create or replace function devstack.capture_change() returns trigger
language plpgsql security definer set search_path to '' as $$
declare
  _id bigint;
begin
  insert into devstack.realtime_changes (schema_name, table_name, type, record, old_record)
  values (
    tg_table_schema, tg_table_name, tg_op,
    case when tg_op in ('INSERT', 'UPDATE') then to_jsonb(new) end,
    case when tg_op in ('UPDATE', 'DELETE') then to_jsonb(old) end)
  returning id into _id;
  perform pg_notify('devstack_realtime', _id::text);
  return null;
end
$$;

do $$
declare
  _t record;
begin
  for _t in select schemaname, tablename from pg_publication_tables where pubname = 'supabase_realtime' loop
    execute format('drop trigger if exists devstack_realtime on %I.%I', _t.schemaname, _t.tablename);
    execute format(
      'create trigger devstack_realtime after insert or update or delete on %I.%I '
      'for each row execute function devstack.capture_change()', _t.schemaname, _t.tablename);
  end loop;
end $$;
