// Shared helpers of the backend tests: the local stack's environment file, the npm packages of
// devstack/, and database sessions that act as PostgREST does for a given caller.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { fileURLToPath } from 'node:url';

export const requireDev = createRequire(fileURLToPath(new URL('../../devstack/package.json', import.meta.url)));

export function loadEnv() {
  const file = process.env.DEVSTACK_ENV_FILE;
  if (!file) throw new Error('DEVSTACK_ENV_FILE is not set: start the local stack first (scripts/devstack start)');
  const env = {};
  for (const raw of readFileSync(file, 'utf8').split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const m = /^(?:export\s+)?([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(line);
    if (!m) continue;
    let value = m[2];
    if (/^(['"]).*\1$/.test(value)) value = value.slice(1, -1);
    env[m[1]] = value;
  }
  return env;
}

// One connection holding one transaction that is never committed: the fixture and every case
// live inside it, each case in a savepoint, so nothing is left behind and parallel test files
// never see each other's rows.
export async function openScratch() {
  const { Client } = requireDev('pg');
  const client = new Client({ connectionString: loadEnv().DATABASE_URL });
  await client.connect();
  await client.query('begin');
  let n = 0;
  return {
    client,
    query: (text, params) => client.query(text, params),
    // Runs fn as the given caller inside a savepoint that is rolled back afterwards.
    async as(caller, fn) {
      const sp = `case_${++n}`;
      await client.query(`savepoint ${sp}`);
      try {
        await client.query(`set local role ${caller.dbRole}`);
        await client.query(`select set_config('request.jwt.claims', $1, true)`, [JSON.stringify(caller.claims)]);
        return await fn(client);
      } finally {
        await client.query(`rollback to savepoint ${sp}`);
      }
    },
    async close() {
      try { await client.query('rollback'); } finally { await client.end(); }
    },
  };
}

export const anon = { name: 'anon', dbRole: 'anon', claims: { role: 'anon' } };
export const service = { name: 'service_role', dbRole: 'service_role', claims: { role: 'service_role' } };

export function userCaller(name, id, email) {
  const now = Math.floor(Date.now() / 1000);
  return {
    name, id, dbRole: 'authenticated',
    claims: { sub: id, role: 'authenticated', email, aud: 'authenticated', iat: now, exp: now + 3600, session_id: randomUUID() },
  };
}

// Runs a statement and reports whether the database let it through: an error of the rights
// family (42501) counts as refused, any other error fails the test because the case then proves
// nothing about access.
export async function attempt(client, text, params) {
  await client.query('savepoint attempt');
  try {
    const result = await client.query(text, params);
    await client.query('release savepoint attempt');
    return { ok: true, rowCount: result.rowCount, rows: result.rows };
  } catch (error) {
    await client.query('rollback to savepoint attempt');
    if (error.code === '42501') return { ok: false, refused: true, error };
    throw error;
  }
}

export function suffix() {
  return randomUUID().slice(0, 8).toUpperCase();
}

// A small world of two crews and one account of every kind, inserted as the superuser.
export async function buildFixture(db) {
  const s = suffix();
  const id = () => randomUUID();
  const f = { s, crews: {}, users: {}, rows: {} };

  for (const [key, active] of [['A', true], ['B', true], ['C', false]]) {
    f.crews[key] = { id: id(), code: `RLS${s}-${key}` };
    await db.query('insert into public.crews (id, code, name, active) values ($1, $2, $2, $3)',
      [f.crews[key].id, f.crews[key].code, active]);
  }

  const accounts = {
    admin: ['administrator', null, true],
    office: ['office', null, true],
    workerA: ['worker', 'A', true],
    workerA2: ['worker', 'A', true],
    workerB: ['worker', 'B', true],
    inactiveA: ['worker', 'A', false],
    noCrew: ['worker', null, true],
  };
  for (const [name, [role, crew, active]] of Object.entries(accounts)) {
    const uid = id();
    const email = `${name.toLowerCase()}-${s.toLowerCase()}@rls.test`;
    await db.query(
      `insert into auth.users (id, email, encrypted_password) values ($1, $2, crypt('secret-123456', gen_salt('bf', 4)))`,
      [uid, email]);
    await db.query(
      `insert into public.profiles (id, username, role, crew_id, active, must_change_password)
       values ($1, $2, $3, $4, $5, true)`,
      [uid, `${name.toUpperCase()}-${s}`, role, crew ? f.crews[crew].id : null, active]);
    f.users[name] = userCaller(name, uid, email);
  }

  const r = f.rows;
  r.projectOn = id(); r.projectOff = id();
  await db.query(`insert into public.projects (id, name, active) values ($1, 'P on ' || $3, true), ($2, 'P off ' || $3, false)`,
    [r.projectOn, r.projectOff, s]);
  r.dpOn = id(); r.dpOff = id();
  await db.query(`insert into public.distribution_points (id, project_id, code, active)
                  values ($1, $3, 'DP-ON', true), ($2, $3, 'DP-OFF', false)`, [r.dpOn, r.dpOff, r.projectOn]);
  r.configOn = id(); r.configOff = id();
  await db.query(`insert into public.productivity_configurations (id, crew_id, red_below, green_from, active)
                  values ($1, $3, 70, 110, true), ($2, $3, 10, 20, false)`, [r.configOn, r.configOff, f.crews.A.id]);

  const report = async (crew, author, status, correction) => {
    const rid = id();
    await db.query(
      `insert into public.daily_reports (id, created_by, crew_id, crew_code, project_name, dp_code, work_date,
         workers, workday_type, status, productivity_light, payload, correction_status, correction_reason, revision)
       values ($1, $2, $3, $4, 'P on', 'DP-ON', '2026-03-05', 5, 'normal', $5, 'rojo', $6, $7, $8, 1)`,
      [rid, f.users[author].id, f.crews[crew].id, f.crews[crew].code, status, { id: rid },
       correction, correction === 'requested' ? 'Falta la foto' : null]);
    return rid;
  };
  r.reportADraft = await report('A', 'workerA2', 'draft', 'none');
  r.reportASent = await report('A', 'workerA2', 'sent', 'none');
  r.reportARequested = await report('A', 'workerA2', 'sent', 'requested');
  r.reportBSent = await report('B', 'workerB', 'sent', 'none');
  // A draft the office deleted: a draft, so that only its deletion keeps the crew out.
  r.reportADeleted = await report('A', 'workerA', 'draft', 'none');
  await db.query('update public.daily_reports set deleted_at = now() where id = $1', [r.reportADeleted]);

  const media = async (reportId, author) => {
    const mid = id();
    const path = `${f.users[author].id}/${reportId}/report/${mid}.jpg`;
    await db.query(`insert into public.media_files (id, report_id, uploaded_by, parent_type, object_path, original_name, size_bytes)
                    values ($1, $2, $3, 'report', $4, 'foto.jpg', 3)`, [mid, reportId, f.users[author].id, path]);
    await db.query(`insert into storage.objects (bucket_id, name, owner) values ('report-media', $1, $2)`,
      [path, f.users[author].id]);
    return { id: mid, path };
  };
  r.mediaA = await media(r.reportASent, 'workerA2');
  r.mediaB = await media(r.reportBSent, 'workerB');
  r.mediaADeleted = await media(r.reportADeleted, 'workerA');

  r.official = id(); r.document = id(); r.line = id();
  await db.query(`insert into public.official_measurements (id, reference, project_name, dp_code, period_from, period_to, created_by)
                  values ($1, 'PO-' || $2, 'P on', 'DP-ON', '2026-03-01', '2026-03-31', $3)`, [r.official, s, f.users.office.id]);
  r.documentPath = `${f.users.office.id}/${r.official}/${r.document}.jpg`;
  await db.query(`insert into public.official_measurement_documents (id, official_measurement_id, object_path, sort_order)
                  values ($1, $2, $3, 0)`, [r.document, r.official, r.documentPath]);
  await db.query(`insert into storage.objects (bucket_id, name, owner) values ('official-documents', $1, $2)`,
    [r.documentPath, f.users.office.id]);
  await db.query(`insert into public.official_measurement_lines (id, official_measurement_id, daily_report_id, category, description, quantity, unit, sort_order)
                  values ($1, $2, $3, 'Zanja', 'Zanja acera', 10, 'm', 0)`, [r.line, r.official, r.reportASent]);

  r.audit = id();
  await db.query(`insert into public.audit_logs (id, actor_id, action, entity_type, entity_id) values ($1, $2, 'test', 'crews', $3)`,
    [r.audit, f.users.office.id, f.crews.A.id]);
  r.event = id();
  await db.query(`insert into public.technical_events (id, area, message, user_id) values ($1, 'report_sync', 'x', $2)`,
    [r.event, f.users.workerB.id]);
  r.versionOn = id(); r.versionOff = id();
  await db.query(`insert into public.app_versions (id, version_name, build_number, download_url, active)
                  values ($1, '1.0.0', 1, 'https://example.invalid/a', true), ($2, '9.0.0', 9, 'https://example.invalid/b', false)`,
    [r.versionOn, r.versionOff]);
  return f;
}
