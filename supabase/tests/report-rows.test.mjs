// What the server keeps of a daily_reports row whatever a device sends, through supabase-js as the
// application calls the local stack: the official metres follow the validated official reports,
// the revision only moves forward one step at a time, and a deleted report is gone for its crew.
// Each attack sits beside the legitimate flow it must not break.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import {
  database, loadEnv, makeCrew, makeUser, reportRow, serviceClient, tag,
} from '../../devstack/tests/support.mjs';

const env = loadEnv();
const t = tag();
const MAX_INT = 2147483647;
let db;
const crews = {};
const users = {};

before(async () => {
  db = await database(env);
  crews.A = await makeCrew(db, `RR${t}-A`);
  crews.B = await makeCrew(db, `RR${t}-B`);
  users.office = await makeUser(env, db, { login: `rr${t}-office`, role: 'office' });
  users.workerA = await makeUser(env, db, { login: `rr${t}-wa`, role: 'worker', crew: crews.A });
});

after(async () => {
  await db?.end();
});

const row = async (id) => (await db.query('select * from public.daily_reports where id = $1', [id])).rows[0];

// The report synchronisation's save: insert at revision 1, or update to c + 1 guarded by c when
// the cloud has a revision; a device that knows an older revision gets a conflict.
async function push(client, values, cloudRevision) {
  const existing = await client.from('daily_reports').select('revision').eq('id', values.id).maybeSingle();
  if (existing.error) return { error: existing.error };
  if (!existing.data) {
    const { error } = await client.from('daily_reports').insert({ ...values, revision: 1 });
    return error ? { error } : { revision: 1 };
  }
  const c = existing.data.revision ?? 0;
  if (cloudRevision > 0 && c !== cloudRevision) return { conflict: true };
  const { created_by: _by, created_at: _at, ...update } = values;
  let query = client.from('daily_reports').update({ ...update, revision: c + 1 }).eq('id', values.id);
  if (c > 0) query = query.eq('revision', c);
  const { data, error } = await query.select('revision');
  if (error) return { error };
  return data.length ? { revision: data[0].revision } : { conflict: true };
}

// A sent report of crew A as the worker's device writes it, with 40 provisional metres.
const sentReport = (extra = {}) => reportRow(crews.A, users.workerA.id, {
  status: 'sent', workday_type: 'normal', work_date: '2026-05-04', provisional_productive_meters: 40,
  productive_meters: 40, productivity_red_below: 80, productivity_green_from: 120,
  submitted_at: '2026-05-04T16:00:00Z', official_measurement_id: null, official_reference: null,
  validated_productive_meters: null, ...extra,
});

// The official report workflow: push the pending row, validate it with lines, then write each
// linked report's payload (the devices' own copy of the official metres).
async function validateOfficial(lines) {
  const office = users.office.client;
  const id = randomUUID();
  const reference = `PO-${t}-${id.slice(0, 6).toUpperCase()}`;
  const pushed = await office.from('official_measurements').upsert({
    id, reference, project_name: 'FTTH Centro', dp_code: 'DP-101', period_from: '2026-05-01',
    period_to: '2026-05-31', status: 'pending', summary: '', official_meters: 0, created_by: users.office.id,
  }, { onConflict: 'id' });
  assert.equal(pushed.error, null);
  const items = lines.map(([reportId, quantity], i) => ({
    id: randomUUID(), daily_report_id: reportId, category: 'Zanja', description: `zanja ${i}`, surface: null,
    zone: null, quantity, unit: 'm', people: null, hours: null, sort_order: i,
  }));
  const validated = await office.rpc('validate_official_measurement',
    { target_official_id: id, official_summary: 'resumen', line_items: items });
  assert.equal(validated.error, null);
  for (const reportId of new Set(lines.map(([r]) => r))) {
    const payloadOnly = await office.from('daily_reports').update({ payload: { id: reportId, validada: true } }).eq('id', reportId);
    assert.equal(payloadOnly.error, null);
  }
  return { id, reference };
}

const officialColumns = async (id) => {
  const r = await row(id);
  return { meters: r.validated_productive_meters, official: r.official_measurement_id, reference: r.official_reference };
};

test('official metres are written by the server alone', async (t) => {
  const report = sentReport();
  assert.deepEqual(await push(users.workerA.client, report, 0), { revision: 1 });
  // The office device read the report before the validation; its copy has no official metres.
  const officeCopy = { ...report, workers: 6 };
  const official = await validateOfficial([[report.id, 12], [report.id, 3.5]]);
  const validated = { meters: 15.5, official: official.id, reference: official.reference };

  await t.test('validation writes the metres; its payload-only updates keep the revision', async () => {
    assert.deepEqual(await officialColumns(report.id), validated);
    assert.equal((await row(report.id)).revision, 1);
  });

  await t.test('a stale office push after the validation keeps them, and the day keeps its total', async () => {
    assert.deepEqual(await push(users.office.client, officeCopy, 1), { revision: 2 });
    const after = await row(report.id);
    assert.equal(after.workers, 6, 'the rest of the push is stored');
    assert.deepEqual(await officialColumns(report.id), validated);
    const day = await users.office.client.from('daily_productivity_snapshots').select('total_meters')
      .eq('crew_key', crews.A.code).eq('work_date', '2026-05-04').single();
    assert.equal(day.data.total_meters, 15.5);
  });

  const invented = { validated_productive_meters: 999, official_measurement_id: randomUUID(), official_reference: 'PO-INVENTADO' };
  const unlinked = sentReport();
  assert.equal((await users.office.client.from('daily_reports').insert(unlinked)).error, null);
  const none = { meters: null, official: null, reference: null };
  // [label, write, report written (null: a fresh draft of the worker), what the columns must say]
  const writes = [
    ['an office update of a linked report', (id) => users.office.client.from('daily_reports').update(invented).eq('id', id), report.id, validated],
    ['an office update of a report no line links', (id) => users.office.client.from('daily_reports').update(invented).eq('id', id), unlinked.id, none],
    ['an office upsert', (id) => users.office.client.from('daily_reports').upsert({ ...unlinked, ...invented, id }, { onConflict: 'id' }), unlinked.id, none],
    ['a worker update of its draft', (id) => users.workerA.client.from('daily_reports').update(invented).eq('id', id), null, none],
    ['a write with the secret key', (id) => serviceClient(env).from('daily_reports').update(invented).eq('id', id), report.id, validated],
  ];
  for (const [label, write, target, expected] of writes) {
    await t.test(`${label} leaves them as the validations say`, async () => {
      let id = target;
      if (!id) {
        id = randomUUID();
        assert.equal((await users.workerA.client.from('daily_reports').insert(reportRow(crews.A, users.workerA.id, { id }))).error, null);
      }
      const { error } = await write(id);
      assert.equal(error, null);
      assert.deepEqual(await officialColumns(id), expected);
    });
  }

  await t.test('a new row with invented metres gets none; a report restored after its official report gets its metres', async () => {
    const fresh = sentReport(invented);
    assert.equal((await users.office.client.from('daily_reports').insert(fresh)).error, null);
    assert.deepEqual(await officialColumns(fresh.id), none);
    // A restore upserts the official reports and their lines first, then pushes the reports.
    const restoredId = randomUUID();
    const restoredOfficial = await validateOfficial([[restoredId, 20]]);
    assert.equal((await users.office.client.from('daily_reports').insert(sentReport({ id: restoredId }))).error, null);
    assert.deepEqual(await officialColumns(restoredId),
      { meters: 20, official: restoredOfficial.id, reference: restoredOfficial.reference });
  });

  await t.test('voiding clears them, and a push of a copy from before the void does not bring them back', async () => {
    const staleValidatedCopy = { ...report, ...invented, validated_productive_meters: 15.5,
      official_measurement_id: official.id, official_reference: official.reference };
    const voided = await users.office.client.rpc('void_official_measurement', { target_official_id: official.id });
    assert.equal(voided.error, null);
    assert.deepEqual(await officialColumns(report.id), none);
    const revision = (await row(report.id)).revision;
    assert.deepEqual(await push(users.office.client, staleValidatedCopy, revision), { revision: revision + 1 });
    assert.deepEqual(await officialColumns(report.id), none);
  });
});

test('the revision only moves forward, one step at a time', async (t) => {
  const worker = users.workerA.client;
  const draft = reportRow(crews.A, users.workerA.id);

  await t.test('the push sequence: insert at 1, then c + 1 guarded by c; a stale device gets a conflict', async () => {
    assert.deepEqual(await push(worker, draft, 0), { revision: 1 });
    assert.deepEqual(await push(worker, { ...draft, workers: 2 }, 1), { revision: 2 });
    assert.deepEqual(await push(worker, { ...draft, workers: 3 }, 1), { conflict: true });
    assert.deepEqual(await push(worker, { ...draft, workers: 4 }, 0), { revision: 3 });
    assert.equal((await row(draft.id)).workers, 4);
  });

  await t.test('a new row starts at 1 whatever the device sends', async () => {
    for (const revision of [0, 7, MAX_INT]) {
      const fresh = reportRow(crews.A, users.workerA.id, { revision });
      assert.equal((await worker.from('daily_reports').insert(fresh)).error, null);
      assert.equal((await row(fresh.id)).revision, 1, `sent ${revision}`);
    }
  });

  // [label, change]: each from revision 3, refused with a clear error, the row untouched.
  const refused = [
    ['backwards', (id) => worker.from('daily_reports').update({ revision: 1, workers: 9 }).eq('id', id)],
    ['to zero', (id) => worker.from('daily_reports').update({ revision: 0, workers: 9 }).eq('id', id)],
    ['skipping one', (id) => worker.from('daily_reports').update({ revision: 5, workers: 9 }).eq('id', id)],
    ['to the largest integer', (id) => worker.from('daily_reports').update({ revision: MAX_INT, workers: 9 }).eq('id', id)],
    ['to the largest integer by the office',
      (id) => users.office.client.from('daily_reports').update({ revision: MAX_INT, workers: 9 }).eq('id', id)],
    ['by an upsert', (id) => worker.from('daily_reports').upsert({ ...draft, id, revision: MAX_INT, workers: 9 }, { onConflict: 'id' })],
  ];
  for (const [label, change] of refused) {
    await t.test(`a client update ${label} is refused`, async () => {
      const before = await row(draft.id);
      assert.equal(before.revision, 3);
      const { error, status } = await change(draft.id);
      assert.equal(status, 400, label);
      assert.equal(error?.code, '22023', label);
      assert.match(error?.message, /revisión del parte solo puede quedar en 3 o pasar a 4/);
      const after = await row(draft.id);
      assert.deepEqual({ revision: after.revision, workers: after.workers }, { revision: 3, workers: before.workers });
    });
  }

  await t.test('a correction round trip still moves it one step each way', async () => {
    assert.equal((await worker.from('daily_reports').update({ status: 'sent', revision: 4 }).eq('id', draft.id).eq('revision', 3)).error, null);
    const asked = await users.office.client.rpc('request_report_correction', { target_report_id: draft.id, reason: 'Falta el cruce' });
    assert.equal(asked.error, null);
    assert.equal((await row(draft.id)).revision, 5);
    assert.deepEqual(await push(worker, { ...draft, status: 'sent', workers: 5, correction_status: 'corrected' }, 5), { revision: 6 });
    const done = await row(draft.id);
    assert.deepEqual({ workers: done.workers, correction: done.correction_status }, { workers: 5, correction: 'corrected' });
  });

  await t.test('a row already at the largest integer gets a clear error from the correction, not an overflow', async () => {
    const damaged = reportRow(crews.A, users.workerA.id, { status: 'sent' });
    assert.equal((await worker.from('daily_reports').insert(damaged)).error, null);
    await db.query('update public.daily_reports set revision = $2 where id = $1', [damaged.id, MAX_INT]);
    const asked = await users.office.client.rpc('request_report_correction', { target_report_id: damaged.id, reason: 'x' });
    assert.equal(asked.error?.message, 'El parte ya no admite más revisiones.');
    assert.equal((await row(damaged.id)).revision, MAX_INT);
  });
});

test('a report the office deleted is gone for its crew', async (t) => {
  const worker = users.workerA.client;
  const deleted = reportRow(crews.A, users.workerA.id);
  const live = reportRow(crews.A, users.workerA.id);
  for (const r of [deleted, live]) assert.equal((await worker.from('daily_reports').insert(r)).error, null);
  const photo = `${users.workerA.id}/${deleted.id}/report/${randomUUID()}.jpg`;
  assert.equal((await worker.storage.from('report-media').upload(photo, Buffer.from('foto'))).error, null);
  assert.equal((await worker.from('media_files').insert({ report_id: deleted.id, uploaded_by: users.workerA.id,
    parent_type: 'report', object_path: photo, original_name: 'foto.jpg', size_bytes: 4 })).error, null);
  assert.equal((await users.office.client.rpc('admin_delete_report', { target_report_id: deleted.id })).error, null);

  await t.test('the worker reads neither the row nor its media', async () => {
    const list = await worker.from('daily_reports').select('id').in('id', [deleted.id, live.id]);
    assert.deepEqual(list.data.map((r) => r.id), [live.id]);
    assert.deepEqual((await worker.from('media_files').select('id').eq('report_id', deleted.id)).data, []);
    assert.ok((await worker.storage.from('report-media').download(photo)).error);
  });

  await t.test('the worker changes nothing of it: update, upsert, new media', async () => {
    const updated = await worker.from('daily_reports').update({ workers: 9 }).eq('id', deleted.id).select('id');
    assert.deepEqual(updated.data, []);
    const upserted = await worker.from('daily_reports').upsert({ ...deleted, workers: 9 }, { onConflict: 'id' });
    assert.equal(upserted.error?.code, '42501');
    const media = await worker.from('media_files').insert({ report_id: deleted.id, uploaded_by: users.workerA.id,
      parent_type: 'report', object_path: `${users.workerA.id}/${deleted.id}/report/${randomUUID()}.jpg` });
    assert.equal(media.error?.code, '42501');
    const upload = await worker.storage.from('report-media').upload(photo, Buffer.from('otra'), { upsert: true });
    assert.ok(upload.error);
    const r = await row(deleted.id);
    assert.equal(r.workers, null);
    assert.ok(r.deleted_at);
  });

  await t.test('the live report beside it stays the crew\'s, and the office still sees the deleted one', async () => {
    assert.deepEqual((await worker.from('daily_reports').update({ workers: 2 }).eq('id', live.id).select('workers')).data, [{ workers: 2 }]);
    const office = await users.office.client.from('daily_reports').select('id,deleted_at').eq('id', deleted.id).single();
    assert.ok(office.data.deleted_at);
    const bytes = await users.office.client.storage.from('report-media').download(photo);
    assert.equal(await bytes.data.text(), 'foto');
  });
});
