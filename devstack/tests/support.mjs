// Helpers of the local stack's own tests: the env file, clients of the official supabase-js, and
// accounts with profiles made directly in the database.
import { readFileSync } from 'node:fs';
import { randomUUID, randomBytes } from 'node:crypto';
import pg from 'pg';
import { createClient } from '@supabase/supabase-js';

export function loadEnv(file = process.env.DEVSTACK_ENV_FILE) {
  if (!file) throw new Error('DEVSTACK_ENV_FILE is not set: start the local stack first (scripts/devstack start)');
  const env = {};
  for (const raw of readFileSync(file, 'utf8').split('\n')) {
    const m = /^([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(raw.trim());
    if (!m) continue;
    let value = m[2];
    if (/^'.*'$/.test(value)) value = value.slice(1, -1);
    env[m[1]] = value;
  }
  return env;
}

export const clientOptions = { auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false } };

export function anonClient(env) {
  return createClient(env.SUPABASE_URL, env.SUPABASE_PUBLISHABLE_KEY, clientOptions);
}

export function serviceClient(env) {
  return createClient(env.SUPABASE_URL, env.SUPABASE_SECRET_KEY, clientOptions);
}

export async function database(env) {
  const db = new pg.Client({ connectionString: env.DATABASE_URL });
  await db.connect();
  return db;
}

/** A short random tag that keeps this run's rows apart from any other run's. */
export const tag = () => randomBytes(3).toString('hex').toUpperCase();

export async function makeCrew(db, code) {
  const r = await db.query('insert into public.crews (code, name) values ($1, $1) returning id, code', [code]);
  return r.rows[0];
}

/** An account through the auth admin API plus its profile, signed in with supabase-js. */
export async function makeUser(env, db, { login, role, crew = null, password = 'Clave-Prueba-1' }) {
  const email = `${login.toLowerCase()}@${env.ZENDREL_LOGIN_EMAIL_DOMAIN}`;
  const { data, error } = await serviceClient(env).auth.admin.createUser({ email, password, email_confirm: true });
  if (error) throw error;
  await db.query(
    `insert into public.profiles (id, username, role, crew_id, active, must_change_password)
     values ($1, $2, $3, $4, true, false)`,
    [data.user.id, login.toUpperCase(), role, crew?.id ?? null]);
  const client = anonClient(env);
  const signed = await client.auth.signInWithPassword({ email, password });
  if (signed.error) throw signed.error;
  return { id: data.user.id, email, password, login, client, session: signed.data.session };
}

export function reportRow(crew, createdBy, extra = {}) {
  return {
    id: randomUUID(),
    created_by: createdBy,
    crew_id: crew.id,
    crew_code: crew.code,
    project_name: 'FTTH Centro',
    dp_code: 'DP-101',
    work_date: '2026-03-02',
    status: 'draft',
    payload: { id: 'x' },
    revision: 1,
    ...extra,
  };
}

/** Resolves with the first value for which pick returns something, or rejects after ms. */
export function waitFor(events, pick, ms, what) {
  return new Promise((resolve, reject) => {
    const check = () => {
      for (const e of events.list) {
        const v = pick(e);
        if (v) return v;
      }
      return null;
    };
    const found = check();
    if (found) return resolve(found);
    const timer = setTimeout(() => {
      events.listeners.delete(listener);
      reject(new Error(`no ${what} within ${ms} ms`));
    }, ms);
    const listener = () => {
      const v = check();
      if (v) {
        clearTimeout(timer);
        events.listeners.delete(listener);
        resolve(v);
      }
    };
    events.listeners.add(listener);
  });
}

export function eventLog() {
  const log = { list: [], listeners: new Set() };
  log.push = (e) => {
    log.list.push(e);
    for (const l of [...log.listeners]) l();
  };
  return log;
}

// The world most tests start from: crews A and B, an office user, a worker of each crew and,
// when asked, an administrator, all named with `prefix` so runs do not meet. end() closes the
// users' channels and the database connection.
export async function twoCrews(env, prefix, { admin = false } = {}) {
  const db = await database(env);
  const low = prefix.toLowerCase();
  const crews = { A: await makeCrew(db, `${prefix}-A`), B: await makeCrew(db, `${prefix}-B`) };
  const users = {};
  if (admin) users.admin = await makeUser(env, db, { login: `${low}-admin`, role: 'administrator' });
  users.office = await makeUser(env, db, { login: `${low}-office`, role: 'office' });
  users.workerA = await makeUser(env, db, { login: `${low}-wa`, role: 'worker', crew: crews.A });
  users.workerB = await makeUser(env, db, { login: `${low}-wb`, role: 'worker', crew: crews.B });
  const end = async () => {
    for (const u of Object.values(users)) await u.client?.removeAllChannels?.();
    await db.end();
  };
  return { db, crews, users, end };
}
