// The local stack speaks the hosted project's protocol: every call goes through the official
// supabase-js client, as a JavaScript application would make it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import {
  anonClient, clientOptions, eventLog, loadEnv, reportRow, serviceClient, tag, twoCrews, waitFor,
} from './support.mjs';

const env = loadEnv();
const t = tag();
let db;
let crews;
let users;
let world;

before(async () => {
  world = await twoCrews(env, `CF${t}`, { admin: true });
  ({ db, crews, users } = world);
});

after(async () => {
  await world?.end();
});

test('auth: password sign-in, refresh rotation, password update and sign-out', async (t) => {
  const email = `cf${tag()}-auth@${env.ZENDREL_LOGIN_EMAIL_DOMAIN}`;
  const { data: created, error: ce } = await serviceClient(env).auth.admin.createUser({ email, password: 'Primera-1', email_confirm: true });
  assert.equal(ce, null);
  const client = anonClient(env);

  await t.test('a wrong password is refused as the hosted service refuses it', async () => {
    for (const [label, mail, password] of [['wrong password', email, 'nope-nope'], ['unknown user', `x${email}`, 'Primera-1']]) {
      const { data, error } = await client.auth.signInWithPassword({ email: mail, password });
      assert.equal(data.session, null, label);
      assert.equal(error?.status, 400, label);
      assert.equal(error?.code, 'invalid_credentials', label);
      assert.equal(error?.message, 'Invalid login credentials', label);
    }
  });

  let session;
  await t.test('the right password gives a session whose user is the account', async () => {
    const { data, error } = await client.auth.signInWithPassword({ email, password: 'Primera-1' });
    assert.equal(error, null);
    session = data.session;
    assert.equal(session.token_type, 'bearer');
    assert.equal(session.user.id, created.user.id);
    assert.equal(session.user.email, email);
    assert.ok(session.expires_at > Date.now() / 1000);
    const claims = JSON.parse(Buffer.from(session.access_token.split('.')[1], 'base64url'));
    assert.equal(claims.role, 'authenticated');
    assert.equal(claims.aud, 'authenticated');
    assert.equal(claims.sub, created.user.id);
    assert.ok(claims.session_id);
    const { data: me } = await client.auth.getUser();
    assert.equal(me.user.id, created.user.id);
  });

  await t.test('refresh rotates the refresh token; a lost answer may be retried, a stranger token may not', async () => {
    const first = session.refresh_token;
    const { data, error } = await client.auth.refreshSession();
    assert.equal(error, null);
    assert.notEqual(data.session.refresh_token, first);
    assert.equal(data.session.user.id, created.user.id);
    // The retry of the old token right after (its answer lost) gets the current token back.
    const retry = await anonClient(env).auth.refreshSession({ refresh_token: first });
    assert.equal(retry.error, null);
    assert.equal(retry.data.session.refresh_token, data.session.refresh_token);
    const unknown = await anonClient(env).auth.refreshSession({ refresh_token: 'not-a-token' });
    assert.equal(unknown.error?.code, 'refresh_token_not_found');
    session = data.session;
  });

  await t.test('a password update takes the new password and refuses the same one', async () => {
    const same = await client.auth.updateUser({ password: 'Primera-1' });
    assert.equal(same.error?.code, 'same_password');
    assert.equal(same.error?.status, 422);
    const weak = await client.auth.updateUser({ password: 'abc' });
    assert.equal(weak.error?.code, 'weak_password');
    const { data, error } = await client.auth.updateUser({ password: 'Segunda-2' });
    assert.equal(error, null);
    assert.equal(data.user.id, created.user.id);
    const old = await anonClient(env).auth.signInWithPassword({ email, password: 'Primera-1' });
    assert.equal(old.error?.code, 'invalid_credentials');
    const fresh = await anonClient(env).auth.signInWithPassword({ email, password: 'Segunda-2' });
    assert.equal(fresh.error, null);
  });

  await t.test('sign-out ends the session: its token no longer names a user, its refresh token is gone', async () => {
    const { data: current } = await client.auth.getSession();
    const { error } = await client.auth.signOut();
    assert.equal(error, null);
    const probe = anonClient(env);
    const gone = await probe.auth.getUser(current.session.access_token);
    assert.equal(gone.error?.name, 'AuthSessionMissingError');
    const wire = await fetch(`${env.SUPABASE_URL}/auth/v1/user`, {
      headers: { apikey: env.SUPABASE_PUBLISHABLE_KEY, authorization: `Bearer ${current.session.access_token}`, 'x-supabase-api-version': '2024-01-01' },
    });
    assert.equal(wire.status, 403);
    assert.equal((await wire.json()).code, 'session_not_found');
    const refresh = await probe.auth.refreshSession({ refresh_token: current.session.refresh_token });
    assert.ok(refresh.error);
  });
});

test('rest: reads with embedded resources, filters, order, paging and single objects', async (t) => {
  const office = users.office.client;
  const rows = [
    reportRow(crews.A, users.workerA.id, { work_date: '2026-03-01', status: 'sent', workers: 3 }),
    reportRow(crews.A, users.workerA.id, { work_date: '2026-03-03', status: 'draft', workers: 2 }),
    reportRow(crews.A, users.workerA.id, { work_date: null, status: 'sent', workers: 4 }),
    reportRow(crews.B, users.workerB.id, { work_date: '2026-03-02', status: 'sent', workers: 5 }),
  ];
  const ins = await office.from('daily_reports').insert(rows);
  assert.equal(ins.error, null);
  const ids = rows.map((r) => r.id);

  await t.test("select('*,crews(code)') with single() gives one object with the crew embedded", async () => {
    const { data, error, status } = await office.from('daily_reports').select('*,crews(code)').eq('id', rows[0].id).single();
    assert.equal(error, null);
    assert.equal(status, 200);
    assert.equal(data.id, rows[0].id);
    assert.deepEqual(data.crews, { code: crews.A.code });
    assert.equal(data.workers, 3);
    assert.equal(data.deleted_at, null);
    const none = await office.from('daily_reports').select('id').eq('id', randomUUID()).single();
    assert.equal(none.status, 406);
    assert.equal(none.error?.code, 'PGRST116');
    assert.match(none.error?.details, /0 rows/);
    const maybe = await office.from('daily_reports').select('id').eq('id', randomUUID()).maybeSingle();
    assert.equal(maybe.error, null);
    assert.equal(maybe.data, null);
  });

  await t.test('to-many embedding gives an array, empty when nothing refers to the row', async () => {
    const official = randomUUID();
    assert.equal((await office.from('official_measurements').insert({ id: official, reference: `OF-${t}`, status: 'pending' })).error, null);
    assert.equal((await office.from('official_measurement_documents').insert(
      [{ id: randomUUID(), official_measurement_id: official, object_path: 'a.jpg', sort_order: 1 },
        { id: randomUUID(), official_measurement_id: official, object_path: 'b.jpg', sort_order: 0 }])).error, null);
    const { data, error } = await office.from('official_measurements')
      .select('id,reference,official_measurement_documents(id,object_path,sort_order),official_measurement_lines(id)')
      .eq('id', official).single();
    assert.equal(error, null);
    assert.deepEqual(data.official_measurement_documents.map((d) => d.object_path).sort(), ['a.jpg', 'b.jpg']);
    assert.deepEqual(data.official_measurement_lines, []);
  });

  await t.test('filters eq, is, in, gte and lte select the expected rows', async () => {
    const cases = [
      ['eq', (q) => q.eq('status', 'draft'), [rows[1].id]],
      ['is null', (q) => q.is('work_date', null), [rows[2].id]],
      ['in', (q) => q.in('workers', [2, 5]), [rows[1].id, rows[3].id]],
      ['gte and lte', (q) => q.gte('work_date', '2026-03-02').lte('work_date', '2026-03-03'), [rows[1].id, rows[3].id]],
      ['neq', (q) => q.neq('status', 'sent'), [rows[1].id]],
    ];
    for (const [label, apply, expected] of cases) {
      const { data, error } = await apply(office.from('daily_reports').select('id').in('id', ids));
      assert.equal(error, null, label);
      assert.deepEqual(data.map((r) => r.id).sort(), [...expected].sort(), label);
    }
  });

  await t.test('order descending with nulls last, then offset/limit paging and Range', async () => {
    const ordered = await office.from('daily_reports').select('id,work_date').in('id', ids)
      .order('work_date', { ascending: false, nullsFirst: false });
    assert.equal(ordered.error, null);
    assert.deepEqual(ordered.data.map((r) => r.work_date), ['2026-03-03', '2026-03-02', '2026-03-01', null]);
    const page = await office.from('daily_reports').select('id,work_date', { count: 'exact' }).in('id', ids)
      .order('work_date', { ascending: false, nullsFirst: false }).range(1, 2);
    assert.equal(page.error, null);
    assert.deepEqual(page.data.map((r) => r.work_date), ['2026-03-02', '2026-03-01']);
    assert.equal(page.count, 4);
    const res = await fetch(`${env.SUPABASE_URL}/rest/v1/daily_reports?select=id&id=in.(${ids.join(',')})&order=work_date.desc.nullslast`, {
      headers: { apikey: env.SUPABASE_PUBLISHABLE_KEY, authorization: `Bearer ${users.office.session.access_token}`, range: '3-3' },
    });
    assert.equal(res.headers.get('content-range'), '3-3/*');
    assert.deepEqual((await res.json()).map((r) => r.id), [rows[2].id]);
  });

  await t.test('row-level security hides other crews from a worker and everything from anon', async () => {
    const worker = await users.workerB.client.from('daily_reports').select('id').in('id', ids);
    assert.deepEqual(worker.data.map((r) => r.id), [rows[3].id]);
    const anon = await anonClient(env).from('daily_reports').select('id').in('id', ids);
    assert.deepEqual(anon.data ?? [], []);
  });
});

test('rest: insert, guarded update, upsert on a conflict column, errors', async (t) => {
  const worker = users.workerA.client;
  const row = reportRow(crews.A, users.workerA.id);

  await t.test('insert with select() returns the stored row', async () => {
    const { data, error, status } = await worker.from('daily_reports').insert(row).select('id,revision,crew_code,created_at').single();
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.equal(data.id, row.id);
    assert.equal(data.revision, 1);
    assert.equal(data.crew_code, crews.A.code);
    assert.ok(data.created_at);
  });

  await t.test('an update guarded by the revision returns the updated row, and nothing when the guard fails', async () => {
    const ok = await worker.from('daily_reports').update({ revision: 2, workers: 6 }).eq('id', row.id).eq('revision', 1).select('revision');
    assert.equal(ok.error, null);
    assert.deepEqual(ok.data, [{ revision: 2 }]);
    const stale = await worker.from('daily_reports').update({ revision: 2, workers: 7 }).eq('id', row.id).eq('revision', 1).select('revision');
    assert.equal(stale.error, null);
    assert.deepEqual(stale.data, []);
    const plain = await worker.from('daily_reports').update({ workers: 8 }).eq('id', row.id);
    assert.equal(plain.error, null);
    assert.equal(plain.status, 204);
    const { data } = await worker.from('daily_reports').select('workers,revision').eq('id', row.id).single();
    assert.deepEqual(data, { workers: 8, revision: 2 });
  });

  await t.test('upsert on a conflict column inserts, then updates the same row', async () => {
    const objectPath = `${users.workerA.id}/${row.id}/report/${tag()}.jpg`;
    const base = { report_id: row.id, uploaded_by: users.workerA.id, parent_type: 'report', object_path: objectPath };
    const first = await worker.from('media_files').upsert({ ...base, original_name: 'a.jpg', size_bytes: 10 }, { onConflict: 'object_path' }).select('id,size_bytes');
    assert.equal(first.error, null);
    const second = await worker.from('media_files').upsert({ ...base, original_name: 'a.jpg', size_bytes: 20 }, { onConflict: 'object_path' }).select('id,size_bytes');
    assert.equal(second.error, null);
    assert.equal(second.data[0].id, first.data[0].id);
    assert.equal(second.data[0].size_bytes, 20);
    const count = await db.query('select count(*)::int as n from public.media_files where object_path = $1', [objectPath]);
    assert.equal(count.rows[0].n, 1);
  });

  await t.test('errors come with PostgREST codes, texts and statuses', async () => {
    const cases = [
      ['unknown column in the body', () => worker.from('daily_reports').insert({ ...reportRow(crews.A, users.workerA.id), nope: 1 }),
        400, 'PGRST204', "Could not find the 'nope' column of 'daily_reports' in the schema cache"],
      ['unknown column in select', () => worker.from('daily_reports').select('id,nope'), 400, '42703', 'column daily_reports.nope does not exist'],
      ['unknown column in a filter', () => worker.from('daily_reports').select('id').eq('nope', 1), 400, '42703', 'column daily_reports.nope does not exist'],
      ['unknown table', () => worker.from('nope').select('*'), 404, 'PGRST205', "Could not find the table 'public.nope' in the schema cache"],
      ['unknown relationship', () => worker.from('daily_reports').select('id,projects(name)'), 400, 'PGRST200', null],
      ['duplicate key', () => worker.from('daily_reports').insert(row), 409, '23505', null],
      ['another crew is refused by row-level security', () => worker.from('daily_reports').insert(reportRow(crews.B, users.workerA.id)),
        403, '42501', 'new row violates row-level security policy for table "daily_reports"'],
      ['bad value', () => worker.from('daily_reports').select('id').eq('id', 'not-a-uuid'), 400, '22P02', null],
    ];
    for (const [label, call, status, code, message] of cases) {
      const { error, status: got } = await call();
      assert.equal(got, status, label);
      assert.equal(error?.code, code, label);
      if (message) assert.equal(error.message, message, label);
    }
  });

  await t.test('rpc with named arguments runs the function as the caller', async () => {
    await db.query("update public.daily_reports set status = 'sent' where id = $1", [row.id]);
    const { error, status } = await users.office.client.rpc('request_report_correction', { target_report_id: row.id, reason: 'Falta la foto' });
    assert.equal(error, null);
    assert.ok(status === 200 || status === 204);
    const { rows } = await db.query('select correction_status, correction_reason, revision from public.daily_reports where id = $1', [row.id]);
    assert.deepEqual(rows[0], { correction_status: 'requested', correction_reason: 'Falta la foto', revision: 3 });
    const refused = await worker.rpc('request_report_correction', { target_report_id: row.id, reason: 'x' });
    assert.ok(refused.error);
    const unknown = await worker.rpc('nope_function', { a: 1 });
    assert.equal(unknown.status, 404);
    assert.equal(unknown.error?.code, 'PGRST202');
    assert.equal(unknown.error?.message, 'Could not find the function public.nope_function(a) in the schema cache');
  });
});

test('storage: upload, overwrite, download and signed URLs under the bucket policies', async (t) => {
  const worker = users.workerA.client;
  const row = reportRow(crews.A, users.workerA.id);
  assert.equal((await worker.from('daily_reports').insert(row)).error, null);
  const path = `${users.workerA.id}/${row.id}/report/foto_1.jpg`;
  const bucket = worker.storage.from('report-media');

  await t.test('upload stores the bytes; a second upload without overwrite is a duplicate', async () => {
    const up = await bucket.upload(path, Buffer.from('first'), { contentType: 'image/jpeg' });
    assert.equal(up.error, null);
    assert.equal(up.data.path, path);
    const again = await bucket.upload(path, Buffer.from('second'), { contentType: 'image/jpeg' });
    assert.equal(again.error?.statusCode, '409');
  });

  await t.test('upload with upsert overwrites, and download returns the new bytes and type', async () => {
    const up = await bucket.upload(path, Buffer.from('second'), { contentType: 'image/jpeg', upsert: true });
    assert.equal(up.error, null);
    const { data, error } = await bucket.download(path);
    assert.equal(error, null);
    assert.equal(await data.text(), 'second');
    assert.equal(data.type, 'image/jpeg');
    const office = await users.office.client.storage.from('report-media').download(path);
    assert.equal(await office.data.text(), 'second');
  });

  await t.test('the policies refuse foreign folders and hide other crews', async () => {
    const foreign = await bucket.upload(`${users.workerB.id}/${row.id}/report/x.jpg`, Buffer.from('x'));
    assert.equal(foreign.error?.statusCode, '403');
    const hidden = await users.workerB.client.storage.from('report-media').download(path);
    assert.ok(hidden.error);
    const official = await worker.storage.from('official-documents').upload(`${users.workerA.id}/x.jpg`, Buffer.from('x'));
    assert.ok(official.error);
  });

  await t.test('a signed URL serves the bytes without a session, and only for its own object', async () => {
    const { data, error } = await bucket.createSignedUrl(path, 60);
    assert.equal(error, null);
    const res = await fetch(data.signedUrl);
    assert.equal(res.status, 200);
    assert.equal(await res.text(), 'second');
    const tampered = await fetch(data.signedUrl.replace('foto_1.jpg', 'other.jpg'));
    assert.equal(tampered.status, 400);
    assert.equal((await tampered.json()).code, 'InvalidSignature');
    const broken = await fetch(data.signedUrl.replace(/token=[^&]+/, 'token=abc'));
    assert.equal((await broken.json()).code, 'InvalidJWT');
    const missing = await bucket.createSignedUrl(`${users.workerA.id}/${row.id}/report/none.jpg`, 60);
    assert.ok(missing.error);
  });
});

test('functions: manage-user runs every action for an administrator', async (t) => {
  const admin = users.admin.client;
  const login = `CF${t.name.length}${tag()}-NEW`;
  let id;
  const invoke = async (body) => {
    const { data, error } = await admin.functions.invoke('manage-user', { body });
    if (error) return { error: await error.context.json().catch(() => null), status: error.context?.status };
    return { data };
  };
  await t.test('create', async () => {
    const r = await invoke({ action: 'create', username: login, password: 'Temporal-123', role: 'worker', crew_code: crews.A.code, full_name: 'Nuevo' });
    assert.equal(r.error, undefined, JSON.stringify(r.error));
    id = r.data.user_id;
    const { rows } = await db.query('select p.role, p.must_change_password, c.code from public.profiles p left join public.crews c on c.id = p.crew_id where p.id = $1', [id]);
    assert.deepEqual(rows[0], { role: 'worker', must_change_password: true, code: crews.A.code });
  });
  const steps = [
    ['set_active', () => ({ action: 'set_active', target_user_id: id, active: false }), 'select active from public.profiles where id = $1', { active: false }],
    ['set_active again', () => ({ action: 'set_active', target_user_id: id, active: true }), 'select active from public.profiles where id = $1', { active: true }],
    ['change_crew', () => ({ action: 'change_crew', target_user_id: id, crew_code: crews.B.code }),
      'select c.code from public.profiles p join public.crews c on c.id = p.crew_id where p.id = $1', { code: crews.B.code }],
    ['reset_password', () => ({ action: 'reset_password', target_user_id: id, temporary_password: 'Otra-Clave-456' }),
      'select must_change_password from public.profiles where id = $1', { must_change_password: true }],
  ];
  for (const [label, body, check, expected] of steps) {
    await t.test(label, async () => {
      const r = await invoke(body());
      assert.equal(r.error, undefined, JSON.stringify(r.error));
      assert.deepEqual((await db.query(check, [id])).rows[0], expected);
    });
  }
  await t.test('delete', async () => {
    const r = await invoke({ action: 'delete', target_user_id: id });
    assert.equal(r.error, undefined, JSON.stringify(r.error));
    assert.equal((await db.query('select 1 from auth.users where id = $1', [id])).rowCount, 0);
  });
  await t.test('a refusal answers {"error": ...} with its status', async () => {
    const r = await invoke({ action: 'delete', target_user_id: users.admin.id });
    assert.ok(r.status >= 400);
    assert.equal(typeof r.error?.error, 'string');
  });
});

test('realtime: daily_reports changes reach subscribers within two seconds, by row-level security and filter', async (t) => {
  const subscribe = (client, name, filter) => {
    const events = eventLog();
    const binding = { event: '*', schema: 'public', table: 'daily_reports', ...(filter ? { filter } : {}) };
    const ready = new Promise((resolve, reject) => {
      client.channel(name).on('postgres_changes', binding, (p) => events.push(p)).subscribe((status, err) => {
        if (status === 'SUBSCRIBED') resolve();
        else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(err ?? new Error(status));
      });
    });
    return { events, ready };
  };
  const office = subscribe(users.office.client, 'office-daily-reports');
  const workerB = subscribe(users.workerB.client, 'crew-b');
  const filtered = subscribe(users.admin.client, 'crew-b-only', `crew_id=eq.${crews.B.id}`);
  await Promise.all([office.ready, workerB.ready, filtered.ready]);

  const row = reportRow(crews.A, users.workerA.id, { status: 'sent', work_date: '2026-03-05' });
  const of = (type, check = () => true) => (e) => (e.eventType === type && (e.new?.id === row.id || e.old?.id === row.id) && check(e) ? e : null);

  await t.test('insert', async () => {
    assert.equal((await users.workerA.client.from('daily_reports').insert(row)).error, null);
    const e = await waitFor(office.events, of('INSERT'), 2000, 'insert event');
    assert.equal(e.new.crew_code, crews.A.code);
    assert.equal(e.table, 'daily_reports');
    assert.equal(e.schema, 'public');
  });
  await t.test('update', async () => {
    assert.equal((await users.office.client.from('daily_reports').update({ workers: 9 }).eq('id', row.id)).error, null);
    const e = await waitFor(office.events, of('UPDATE', (x) => x.new.workers === 9), 2000, 'update event');
    assert.equal(e.old.id, row.id);
  });
  await t.test('soft delete', async () => {
    assert.equal((await users.office.client.rpc('admin_delete_report', { target_report_id: row.id })).error, null);
    const e = await waitFor(office.events, of('UPDATE', (x) => x.new.deleted_at), 2000, 'soft-delete event');
    assert.ok(e.new.deleted_at);
  });
  await t.test('a subscriber sees neither rows its role may not select nor rows outside its filter', async () => {
    // A change of crew B that both must see; the feed is ordered, so crew A's changes came first.
    const rowB = reportRow(crews.B, users.workerB.id, { work_date: '2026-03-05' });
    assert.equal((await users.workerB.client.from('daily_reports').insert(rowB)).error, null);
    const seen = (e) => (e.new?.id === rowB.id ? e : null);
    await waitFor(workerB.events, seen, 2000, 'crew B insert for its worker');
    await waitFor(filtered.events, seen, 2000, 'crew B insert for the filtered channel');
    for (const log of [workerB.events, filtered.events]) {
      assert.deepEqual(log.list.filter((e) => e.new?.id === row.id), []);
    }
  });
});

test('realtime: Phoenix 2.0.0 frames for heartbeats, joins, refusals and leaving', async () => {
  const url = `${env.SUPABASE_URL.replace(/^https/, 'wss')}/realtime/v1/websocket?apikey=${env.SUPABASE_PUBLISHABLE_KEY}&vsn=2.0.0`;
  const ws = new WebSocket(url);
  const frames = eventLog();
  ws.onmessage = (m) => frames.push(JSON.parse(m.data));
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  const replyTo = (ref) => waitFor(frames, (f) => (f[1] === ref && f[3] === 'phx_reply' ? f : null), 2000, `reply to ${ref}`);
  try {
    ws.send(JSON.stringify([null, '1', 'phoenix', 'heartbeat', {}]));
    assert.deepEqual(await replyTo('1'), [null, '1', 'phoenix', 'phx_reply', { status: 'ok', response: {} }]);

    const pc = { event: 'INSERT', schema: 'public', table: 'daily_reports', filter: `crew_id=eq.${crews.A.id}` };
    const join = (ref, topic, payload) => ws.send(JSON.stringify([ref, ref, topic, 'phx_join', payload]));
    join('2', 'realtime:raw', { config: { postgres_changes: [pc], private: false }, access_token: users.office.session.access_token });
    const ok = await replyTo('2');
    assert.equal(ok[0], '2');
    assert.equal(ok[4].status, 'ok');
    const [binding] = ok[4].response.postgres_changes;
    assert.ok(Number.isInteger(binding.id));
    assert.deepEqual({ ...binding, id: undefined }, { ...pc, id: undefined });
    const system = await waitFor(frames, (f) => (f[3] === 'system' && f[2] === 'realtime:raw' ? f : null), 2000, 'system message');
    assert.deepEqual(system[4], { extension: 'postgres_changes', status: 'ok', message: 'Subscribed to PostgreSQL', channel: 'raw' });

    const refusals = [
      ['3', { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'nope' }] } }],
      ['4', { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'daily_reports', filter: 'nope=eq.1' }] } }],
      ['5', { config: { postgres_changes: [] }, access_token: `${users.office.session.access_token.slice(0, -4)}AAAA` }],
    ];
    for (const [ref, payload] of refusals) {
      join(ref, `realtime:bad${ref}`, payload);
      const r = await replyTo(ref);
      assert.equal(r[4].status, 'error', JSON.stringify(payload));
      assert.equal(typeof r[4].response.reason, 'string');
    }

    const row = reportRow(crews.A, users.workerA.id);
    assert.equal((await users.workerA.client.from('daily_reports').insert(row)).error, null);
    const change = await waitFor(frames, (f) => (f[3] === 'postgres_changes' && f[4].data.record?.id === row.id ? f : null), 2000, 'change frame');
    assert.deepEqual(change.slice(0, 3), [null, null, 'realtime:raw']);
    assert.deepEqual(change[4].ids, [binding.id]);
    assert.equal(change[4].data.type, 'INSERT');
    assert.ok(change[4].data.columns.some((c) => c.name === 'revision' && c.type === 'int4'));

    ws.send(JSON.stringify(['2', '6', 'realtime:raw', 'phx_leave', {}]));
    assert.equal((await replyTo('6'))[4].status, 'ok');
  } finally {
    ws.close();
  }
});

test('requests without a valid key are refused before any service', async () => {
  const cases = [
    ['no key', {}, 401],
    ['an unknown key', { apikey: 'sb_publishable_unknownunknownunknownunknownunk' }, 401],
    ['a forged token', { apikey: env.SUPABASE_PUBLISHABLE_KEY, authorization: `Bearer ${users.office.session.access_token.slice(0, -4)}AAAA` }, 401],
  ];
  for (const [label, headers, status] of cases) {
    const res = await fetch(`${env.SUPABASE_URL}/rest/v1/daily_reports?select=id`, { headers });
    assert.equal(res.status, status, label);
  }
  const forged = createClient(env.SUPABASE_URL, env.SUPABASE_PUBLISHABLE_KEY, {
    ...clientOptions, global: { headers: { Authorization: 'Bearer eyJhbGciOiJub25lIn0.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.' } },
  });
  const { error } = await forged.from('daily_reports').select('id');
  assert.equal(error?.code, 'PGRST301');
});
