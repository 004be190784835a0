// manage-user through the local stack, called as the application calls it (supabase-js,
// functions.invoke with the caller's session): every action permitted and refused, and the
// account and its profile kept in step.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { loadEnv, requireDev, suffix } from './support.mjs';

const { createClient } = requireDev('@supabase/supabase-js');
const { Client } = requireDev('pg');

const env = loadEnv();
const domain = env.ZENDREL_LOGIN_EMAIL_DOMAIN.trim().toLowerCase();
const PASSWORD = 'Clave-Prueba-1';
const s = suffix();
const options = { auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false } };

let db;
let service;
const crews = {};
const users = {};
const created = [];

// The application's rule for turning a login name into an account's e-mail address.
function loginToEmail(login) {
  const value = login.trim().toLowerCase();
  if (value.includes('@')) return value;
  return `${Array.from(value, (ch) => (/^[a-z0-9-]$/.test(ch) ? ch : '-')).join('').replace(/-{2,}/g, '-')}@${domain}`;
}

async function signIn(email, password) {
  const client = createClient(env.SUPABASE_URL, env.SUPABASE_PUBLISHABLE_KEY, options);
  const { error } = await client.auth.signInWithPassword({ email, password });
  return error ? null : client;
}

async function invoke(client, body) {
  const { data, error } = await client.functions.invoke('manage-user', { body });
  if (!error) return { status: 200, body: data };
  const response = error.context;
  let payload = null;
  try { payload = await response.json(); } catch { /* no JSON body */ }
  return { status: response?.status, body: payload };
}

const profile = async (id) => (await db.query(
  `select p.role, p.active, p.blocked_by_administrator, p.must_change_password, c.code as crew
   from public.profiles p left join public.crews c on c.id = p.crew_id where p.id = $1`, [id])).rows[0];

async function account(name, role, crew) {
  const username = `MU${s}-${name.toUpperCase()}`;
  const email = loginToEmail(username);
  const { data, error } = await service.auth.admin.createUser({ email, password: PASSWORD, email_confirm: true });
  if (error) throw error;
  created.push(data.user.id);
  await db.query(`insert into public.profiles (id, username, role, crew_id, active, must_change_password)
                  values ($1, $2, $3, $4, true, false)`, [data.user.id, username, role, crew?.id ?? null]);
  const user = { id: data.user.id, username, email, client: await signIn(email, PASSWORD) };
  users[name] = user;
  return user;
}

before(async () => {
  db = new Client({ connectionString: env.DATABASE_URL });
  await db.connect();
  service = createClient(env.SUPABASE_URL, env.SUPABASE_SECRET_KEY, options);
  for (const key of ['A', 'B']) {
    const { rows } = await db.query(`insert into public.crews (code, name) values ($1, $1) returning id, code`, [`MU${s}-${key}`]);
    crews[key] = rows[0];
  }
  await account('admin', 'administrator', null);
  await account('office', 'office', null);
  await account('office2', 'office', null);
  await account('worker', 'worker', crews.A);
  await account('target', 'worker', crews.A);
  await account('spare', 'worker', crews.A);
  await account('busy', 'worker', crews.A);
  await account('sleepy', 'office', null);
  // Activity that must keep "busy" from being deleted.
  await db.query(`insert into public.technical_events (area, message, user_id) values ('report_sync', 'x', $1)`, [users.busy.id]);
  // An office user whose access is withdrawn while its session is still valid.
  await db.query('update public.profiles set active = false where id = $1', [users.sleepy.id]);
});

after(async () => {
  if (!db) return;
  const ids = [...created];
  const more = await db.query(`select id from public.profiles where username like $1`, [`MU${s}-%`]);
  for (const row of more.rows) if (!ids.includes(row.id)) ids.push(row.id);
  await db.query(`delete from public.audit_logs where actor_id = any($1) or entity_id = any($2)`, [ids, ids.map(String)]);
  await db.query(`delete from public.technical_events where user_id = any($1)`, [ids]);
  for (const id of ids) await service.auth.admin.deleteUser(id).catch(() => {});
  await db.query(`delete from public.profiles where id = any($1)`, [ids]);
  await db.query(`delete from public.crews where code like $1`, [`MU${s}-%`]);
  await db.end();
});

test('the caller must be a signed-in, active office user or administrator', async (t) => {
  const anonymous = createClient(env.SUPABASE_URL, env.SUPABASE_PUBLISHABLE_KEY, options);
  const cases = [
    ['without a session', () => anonymous, 401],
    ['as a worker', () => users.worker.client, 403],
    ['as an office user whose access was withdrawn', () => users.sleepy.client, 403],
  ];
  const bodies = [
    { action: 'create', username: `MU${s}-NOPE`, password: PASSWORD, role: 'worker', crew_code: crews.A.code },
    { action: 'set_active', target_user_id: () => users.target.id, active: false },
    { action: 'change_crew', target_user_id: () => users.target.id, crew_code: crews.B.code },
    { action: 'reset_password', target_user_id: () => users.target.id, temporary_password: 'Oru-ABCDEFGHJKLM' },
    { action: 'delete', target_user_id: () => users.spare.id },
  ];
  for (const [label, client, status] of cases) {
    for (const body of bodies) {
      await t.test(`${body.action} ${label}: ${status}`, async () => {
        const resolved = Object.fromEntries(Object.entries(body).map(([k, v]) => [k, typeof v === 'function' ? v() : v]));
        const answer = await invoke(client(), resolved);
        assert.equal(answer.status, status);
        assert.equal(typeof answer.body?.error, 'string');
      });
    }
  }
  await t.test('nothing changed for the target', async () => {
    assert.deepEqual(await profile(users.target.id),
      { role: 'worker', active: true, blocked_by_administrator: false, must_change_password: false, crew: crews.A.code });
    assert.ok(await signIn(users.target.email, PASSWORD));
  });
});

test('create', async (t) => {
  const create = (caller, fields) => invoke(users[caller].client, { action: 'create', password: PASSWORD, ...fields });

  await t.test('an office user creates a worker of an existing crew, who can sign in', async () => {
    const answer = await create('office', { username: `MU${s}-W1`, role: 'worker', crew_code: ` ${crews.A.code.toLowerCase()} ` });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    const row = await db.query(`select id from public.profiles where username = $1`, [`MU${s}-W1`]);
    assert.deepEqual(await profile(row.rows[0].id),
      { role: 'worker', active: true, blocked_by_administrator: false, must_change_password: true, crew: crews.A.code });
    assert.ok(await signIn(loginToEmail(`MU${s}-W1`), PASSWORD));
  });

  await t.test('an administrator creates an office user; the login name becomes the address by the app\'s rule', async () => {
    const username = `MU${s} MARÍA`;
    const answer = await create('admin', { username, role: 'office', crew_code: '' });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    assert.equal((await profile(answer.body.user_id)).role, 'office');
    assert.ok(await signIn(`mu${s.toLowerCase()}-mar-a@${domain}`, PASSWORD));
  });

  const refusals = [
    ['an office user creating an office account', 'office', { username: `MU${s}-O9`, role: 'office' }, 403],
    ['an office user creating an administrator', 'office', { username: `MU${s}-A9`, role: 'administrator' }, 403],
    ['a worker without a crew', 'admin', { username: `MU${s}-W8`, role: 'worker', crew_code: ' ' }, 400],
    ['a worker of an unknown crew', 'admin', { username: `MU${s}-W7`, role: 'worker', crew_code: `MU${s}-ZZ` }, 400],
    ['a password of 9 characters', 'admin', { username: `MU${s}-W6`, role: 'worker', crew_code: crews.A.code, password: '123456789' }, 400],
    ['a user name already taken', 'admin', { username: users.target.username, role: 'worker', crew_code: crews.A.code }, 409],
  ];
  for (const [label, caller, fields, status] of refusals) {
    await t.test(`refused: ${label} (${status})`, async () => {
      const answer = await create(caller, fields);
      assert.equal(answer.status, status, JSON.stringify(answer.body));
      assert.equal(typeof answer.body?.error, 'string');
      const made = await db.query(`select 1 from public.profiles where username = $1 and id <> $2`,
        [fields.username, users.target.id]);
      assert.equal(made.rowCount, 0);
    });
  }
});

test('set_active', async (t) => {
  const setActive = (caller, target, active) =>
    invoke(users[caller].client, { action: 'set_active', target_user_id: users[target].id, active });
  const state = async (target) => {
    const p = await profile(users[target].id);
    return { active: p.active, blocked_by_administrator: p.blocked_by_administrator };
  };

  // [caller, target, active, status, profile afterwards, can sign in afterwards]
  const steps = [
    ['admin', 'target', false, 200, { active: false, blocked_by_administrator: true }, false],
    ['office', 'target', true, 403, { active: false, blocked_by_administrator: true }, false],
    ['admin', 'target', true, 200, { active: true, blocked_by_administrator: false }, true],
    ['office', 'target', false, 200, { active: false, blocked_by_administrator: false }, false],
    ['office', 'target', true, 200, { active: true, blocked_by_administrator: false }, true],
    ['office', 'office2', false, 403, { active: true, blocked_by_administrator: false }, true],
    ['admin', 'office2', false, 200, { active: false, blocked_by_administrator: true }, false],
    ['admin', 'office2', true, 200, { active: true, blocked_by_administrator: false }, true],
    ['admin', 'admin', false, 403, { active: true, blocked_by_administrator: false }, true],
    ['office', 'office', false, 403, { active: true, blocked_by_administrator: false }, true],
  ];
  for (const [caller, target, active, status, after, canSignIn] of steps) {
    await t.test(`${caller} sets ${target} ${active ? 'active' : 'blocked'}: ${status}`, async () => {
      const answer = await setActive(caller, target, active);
      assert.equal(answer.status, status, JSON.stringify(answer.body));
      assert.deepEqual(await state(target), after);
      assert.equal(Boolean(await signIn(users[target].email, PASSWORD)), canSignIn);
    });
  }

  await t.test('refused: a value that is not true or false (400), an unknown account (404)', async () => {
    assert.equal((await invoke(users.admin.client, { action: 'set_active', target_user_id: users.target.id, active: 'no' })).status, 400);
    assert.equal((await invoke(users.admin.client, { action: 'set_active', target_user_id: crypto.randomUUID(), active: false })).status, 404);
  });
});

test('change_crew', async (t) => {
  const change = (caller, target, code) => invoke(users[caller].client, { action: 'change_crew', target_user_id: users[target].id, crew_code: code });
  const steps = [
    ['office', 'target', crews.B.code, 200, crews.B.code],
    ['office', 'target', `MU${s}-ZZ`, 400, crews.B.code],
    ['admin', 'target', crews.A.code, 200, crews.A.code],
    ['admin', 'office2', crews.A.code, 403, null],
  ];
  for (const [caller, target, code, status, crewAfter] of steps) {
    await t.test(`${caller} moves ${target} to ${code}: ${status}`, async () => {
      const answer = await change(caller, target, code);
      assert.equal(answer.status, status, JSON.stringify(answer.body));
      assert.equal((await profile(users[target].id)).crew, crewAfter);
    });
  }
});

test('reset_password', async (t) => {
  const reset = (caller, target, password) =>
    invoke(users[caller].client, { action: 'reset_password', target_user_id: users[target].id, temporary_password: password });

  await t.test('an office user gives a worker a temporary password that must be changed', async () => {
    const answer = await reset('office', 'target', 'Oru-ABCDEFGHJKLM');
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    assert.equal((await profile(users.target.id)).must_change_password, true);
    assert.ok(await signIn(users.target.email, 'Oru-ABCDEFGHJKLM'));
    assert.equal(await signIn(users.target.email, PASSWORD), null);
  });

  const refusals = [
    ['of an office account by an administrator', 'admin', 'office2', 'Oru-ABCDEFGHJKLM', 403],
    ['of one\'s own account', 'office', 'office', 'Oru-ABCDEFGHJKLM', 403],
    ['with a password of 9 characters', 'admin', 'worker', '123456789', 400],
  ];
  for (const [label, caller, target, password, status] of refusals) {
    await t.test(`refused: ${label} (${status})`, async () => {
      const answer = await reset(caller, target, password);
      assert.equal(answer.status, status, JSON.stringify(answer.body));
      assert.ok(await signIn(users[target].email, PASSWORD), 'the old password still works');
    });
  }
});

test('delete', async (t) => {
  const remove = (caller, target) => invoke(users[caller].client, { action: 'delete', target_user_id: users[target].id });
  const steps = [
    ['office', 'spare', 403, true],
    ['admin', 'busy', 409, true],
    ['admin', 'admin', 403, true],
    ['admin', 'office2', 403, true],
    ['admin', 'spare', 200, false],
  ];
  for (const [caller, target, status, kept] of steps) {
    await t.test(`${caller} deletes ${target}: ${status}`, async () => {
      const answer = await remove(caller, target);
      assert.equal(answer.status, status, JSON.stringify(answer.body));
      assert.equal(Boolean(await profile(users[target].id)), kept);
      assert.equal(Boolean(await signIn(users[target].email, PASSWORD)), kept);
    });
  }
});

test('every change is audited under its author, without passwords', async () => {
  const { rows } = await db.query(
    `select action, actor_id, coalesce(old_data::text, '') || coalesce(new_data::text, '') as data from public.audit_logs
     where entity_type = 'profiles' and actor_id = any($1)`, [[users.admin.id, users.office.id]]);
  const actions = new Set(rows.map((r) => r.action));
  for (const action of ['create_user', 'set_active', 'change_crew', 'reset_password', 'delete_user']) {
    assert.ok(actions.has(action), `missing ${action}`);
  }
  assert.ok(rows.every((r) => !r.data.includes(PASSWORD) && !r.data.includes('Oru-ABCDEFGHJKLM')));
});
