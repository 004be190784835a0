// The office publishes and withdraws versions of the application through the API, each change on
// record; workers read only the active versions and publish nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { database, loadEnv, makeCrew, makeUser, tag } from '../../devstack/tests/support.mjs';

const env = loadEnv();
const t = tag();
let db;
const users = {};

before(async () => {
  db = await database(env);
  const crew = await makeCrew(db, `AV${t}`);
  users.office = await makeUser(env, db, { login: `av${t}-office`, role: 'office' });
  users.admin = await makeUser(env, db, { login: `av${t}-admin`, role: 'administrator' });
  users.worker = await makeUser(env, db, { login: `av${t}-worker`, role: 'worker', crew });
});

after(async () => {
  await db?.end();
});

// Build numbers of this run only, high enough to stay apart from any other test's rows.
const build = (n) => 900000 + (parseInt(t, 16) % 10000) * 10 + n;

test('office and administrators publish and withdraw versions; workers only read the active ones', async () => {
  const published = [];
  for (const [who, n] of [['office', 1], ['admin', 2]]) {
    const { data, error } = await users[who].client.from('app_versions').insert({
      platform: 'windows', version_name: `9.${n}.0`, build_number: build(n),
      download_url: `https://downloads.example.invalid/zendrel-9.${n}.0.exe`, mandatory: false, notes: null,
    }).select('id').single();
    assert.equal(error, null, who);
    published.push(data.id);
  }
  const withdrawn = await users.office.client.from('app_versions').update({ active: false }).eq('id', published[1]).select('active');
  assert.deepEqual(withdrawn.data, [{ active: false }]);

  const seen = await users.worker.client.from('app_versions').select('build_number').in('id', published);
  assert.deepEqual(seen.data, [{ build_number: build(1) }]);
  const insert = await users.worker.client.from('app_versions').insert({ version_name: 'x', build_number: build(3), download_url: 'https://x.invalid' });
  assert.equal(insert.error?.code, '42501');
  const update = await users.worker.client.from('app_versions').update({ mandatory: true }).eq('id', published[0]).select('id');
  assert.deepEqual(update.data, []);

  const audit = await db.query(`select action, actor_id from public.audit_logs where entity_type = 'app_versions' and entity_id = any($1)
                                order by created_at, action`, [published]);
  assert.deepEqual(audit.rows.map((r) => r.action), ['insert', 'insert', 'update']);
  assert.deepEqual(audit.rows.map((r) => r.actor_id), [users.office.id, users.admin.id, users.office.id]);
});
