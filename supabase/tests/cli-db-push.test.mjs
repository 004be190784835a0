// supabase/ is a standard Supabase CLI project: the pinned CLI accepts its config.toml and applies
// its migrations with `db push` to a fresh database of the local stack's PostgreSQL, which then
// holds the same schema as the stack's own database (where the stack applied them with psql).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { loadEnv, requireDev, suffix } from './support.mjs';

const { Client } = requireDev('pg');
const run = promisify(execFile);
const root = fileURLToPath(new URL('../..', import.meta.url));
const cli = `${root}devstack/node_modules/.bin/supabase`;
const env = loadEnv();
const name = `cli_push_${suffix().toLowerCase()}`;
const url = new URL(env.DATABASE_URL);
const freshUrl = Object.assign(new URL(env.DATABASE_URL), { pathname: `/${name}` }).href;
let admin;
let fresh;
let home;

// The CLI keeps its own state under HOME and may report usage; neither belongs in a test run.
async function supabase(...args) {
  return await run(cli, [...args, '--workdir', root], {
    env: { ...process.env, HOME: home, SUPABASE_TELEMETRY_DISABLED: '1', DO_NOT_TRACK: '1', SUPABASE_NO_UPDATE_NOTIFIER: '1' },
    timeout: 120_000,
  });
}

before(async () => {
  home = mkdtempSync(`${tmpdir()}/zendrel-cli-home-`);
  admin = new Client({ connectionString: url.href });
  await admin.connect();
  await admin.query(`create database ${name}`);
  // What every hosted project has before its first migration.
  fresh = new Client({ connectionString: freshUrl });
  await fresh.connect();
  await fresh.query(readFileSync(`${root}devstack/bootstrap.sql`, 'utf8'));
});

after(async () => {
  await fresh?.end();
  await admin?.query(`drop database if exists ${name} with (force)`);
  await admin?.end();
  if (home) rmSync(home, { recursive: true, force: true });
});

const migrationFiles = () => readdirSync(`${root}supabase/migrations`).filter((f) => f.endsWith('.sql')).sort();

// Tables, columns, constraints, policies, functions and triggers of the schemas the migrations own.
async function schemaOf(client) {
  const q = async (text) => (await client.query(text)).rows.map((r) => Object.values(r).join(' ')).sort();
  return {
    columns: await q(`select table_schema, table_name, column_name, data_type, is_nullable, column_default
                      from information_schema.columns where table_schema in ('public', 'private')`),
    constraints: await q(`select conrelid::regclass::text, conname, pg_get_constraintdef(oid) from pg_constraint
                          where connamespace in ('public'::regnamespace, 'private'::regnamespace)`),
    policies: await q(`select schemaname, tablename, policyname, cmd, roles::text, qual, with_check from pg_policies
                       where schemaname in ('public', 'storage')`),
    functions: await q(`select p.oid::regprocedure::text, md5(pg_get_functiondef(p.oid)), p.proacl::text from pg_proc p
                        where p.pronamespace in ('public'::regnamespace, 'private'::regnamespace)`),
    triggers: await q(`select tgrelid::regclass::text, tgname, pg_get_triggerdef(oid) from pg_trigger
                       where not tgisinternal and tgname <> 'devstack_realtime'`),
    buckets: await q(`select id, public::text from storage.buckets`),
    publication: await q(`select schemaname, tablename from pg_publication_tables where pubname = 'supabase_realtime'`),
  };
}

test('the CLI accepts config.toml', async () => {
  const { stdout, stderr } = await supabase('config', 'validate');
  assert.match(`${stdout}${stderr}`, /config\.toml is valid/);
  assert.doesNotMatch(`${stdout}${stderr}`, /⚠|warning/i);
});

test('db push applies every migration to a fresh database, then finds nothing left to do', async () => {
  const first = await supabase('db', 'push', `--remote=${freshUrl}`, '--yes');
  const output = `${first.stdout}${first.stderr}`;
  for (const file of migrationFiles()) assert.match(output, new RegExp(`Applying migration ${file}`));

  const history = await fresh.query('select version, name from supabase_migrations.schema_migrations order by version');
  assert.deepEqual(history.rows.map((r) => `${r.version}_${r.name}.sql`), migrationFiles());

  const again = await supabase('db', 'push', `--remote=${freshUrl}`, '--yes');
  assert.doesNotMatch(`${again.stdout}${again.stderr}`, /Applying migration/);
  assert.equal((await fresh.query('select count(*)::int as n from supabase_migrations.schema_migrations')).rows[0].n,
    migrationFiles().length);
});

test('the pushed database has the schema the local stack runs on', async () => {
  const [pushed, stack] = [await schemaOf(fresh), await schemaOf(admin)];
  for (const part of Object.keys(stack)) assert.deepEqual(pushed[part], stack[part], part);
});
