// The fault control endpoint makes a chosen request fail with a status, stall, or lose its
// connection, for a count or a share of requests, and only for a caller that has the secret.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { database, loadEnv, makeCrew, makeUser, reportRow, tag } from './support.mjs';

const env = loadEnv();
let db;
let crew;
let office;

const control = (method, path = '', body, secret = env.DEVSTACK_CONTROL_SECRET) => fetch(`${env.SUPABASE_URL}/__devstack/faults${path}`, {
  method,
  headers: { 'content-type': 'application/json', ...(secret ? { 'x-devstack-control': secret } : {}) },
  body: body === undefined ? undefined : JSON.stringify(body),
});

async function addFault(rule) {
  const res = await control('POST', '', rule);
  assert.equal(res.status, 201, await res.clone().text());
  return res.json();
}

const rowCount = async (id) => (await db.query('select 1 from public.daily_reports where id = $1', [id])).rowCount;

before(async () => {
  db = await database(env);
  const t = tag();
  crew = await makeCrew(db, `FT${t}`);
  office = await makeUser(env, db, { login: `ft${t}-office`, role: 'office' });
});

after(async () => {
  await control('DELETE');
  await db?.end();
});

test('the control endpoint needs the secret and checks its rules', async () => {
  for (const secret of [null, 'wrong-secret']) {
    const res = await control('POST', '', { action: 'status', path: '/rest/v1/*' }, secret);
    assert.equal(res.status, 401);
  }
  for (const bad of [{ action: 'explode', path: '/x' }, { action: 'status', path: 'no-slash' }, { action: 'status', path: '/x', status: 42 },
    { action: 'drop', path: '/x', share: 2 }, { action: 'drop', path: '/x', count: 0 }]) {
    assert.equal((await control('POST', '', bad)).status, 400, JSON.stringify(bad));
  }
  assert.deepEqual(await (await control('GET')).json(), []);
});

test('a status fault fails only the chosen method and path, for its count', async () => {
  // 500 rather than 503: supabase-js retries a read answered 503 by itself.
  await addFault({ method: 'GET', path: '/rest/v1/crews', action: 'status', status: 500, count: 2 });
  const read = () => office.client.from('crews').select('code').eq('id', crew.id);
  const other = await office.client.from('projects').select('id').limit(1);
  assert.equal(other.error, null, 'another path is untouched');
  const write = await office.client.from('crews').update({ name: 'x' }).eq('id', crew.id);
  assert.equal(write.error, null, 'another method is untouched');
  for (let i = 0; i < 2; i++) {
    const failed = await read();
    assert.equal(failed.status, 500);
    assert.ok(failed.error);
  }
  const healed = await read();
  assert.equal(healed.error, null);
  assert.deepEqual(healed.data, [{ code: crew.code }]);
});

test('a stall holds the request: a client deadline ends it, a bounded stall then answers', async () => {
  const rule = await addFault({ method: 'GET', path: '/rest/v1/crews', action: 'stall', count: 1 });
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), 500);
  const stalled = await office.client.from('crews').select('code').eq('id', crew.id).abortSignal(controller.signal);
  clearTimeout(timer);
  assert.ok(stalled.error, 'the stalled request ends only by the client giving up');
  assert.equal(stalled.data, null);

  await addFault({ method: 'GET', path: '/rest/v1/crews', action: 'stall', stall_ms: 300, count: 1 });
  const started = Date.now();
  const late = await office.client.from('crews').select('code').eq('id', crew.id);
  assert.equal(late.error, null);
  assert.deepEqual(late.data, [{ code: crew.code }]);
  assert.ok(Date.now() - started >= 300, 'the answer came after the stall');
});

test('a drop loses the connection before the request runs, or after it ran', async () => {
  const worker = office.client;
  await addFault({ method: 'POST', path: '/rest/v1/daily_reports', action: 'drop', count: 1 });
  const lost = reportRow(crew, office.id);
  const first = await worker.from('daily_reports').insert(lost);
  assert.ok(first.error, 'the client sees a failed request');
  assert.equal(first.status, 0);
  assert.equal(await rowCount(lost.id), 0, 'nothing reached the database');

  await addFault({ method: 'POST', path: '/rest/v1/daily_reports', action: 'drop', after: true, count: 1 });
  const ran = reportRow(crew, office.id);
  const second = await worker.from('daily_reports').insert(ran);
  assert.ok(second.error, 'the answer is lost');
  assert.equal(await rowCount(ran.id), 1, 'the insert itself was committed');

  const retry = await worker.from('daily_reports').insert(lost);
  assert.equal(retry.error, null, 'the next request goes through');
});

test('a share of matching requests fails, and a rule can be removed', async () => {
  const rule = await addFault({ method: 'GET', path: '/rest/v1/projects', action: 'status', status: 500, share: 0.5 });
  let failed = 0;
  const n = 40;
  for (let i = 0; i < n; i++) {
    const r = await office.client.from('projects').select('id').limit(1);
    if (r.error) failed++;
  }
  assert.ok(failed > 0 && failed < n, `${failed} of ${n} failed`);
  const listed = await (await control('GET')).json();
  assert.equal(listed.find((r) => r.id === rule.id)?.hits, failed);
  assert.equal((await control('DELETE', `/${rule.id}`)).status, 200);
  assert.equal((await office.client.from('projects').select('id').limit(1)).error, null);
});
