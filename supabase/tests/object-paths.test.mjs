// Object paths in media_files and in both storage buckets name one report the writer may write,
// in the shape the report synchronisation writes, and nothing a backup could turn into an archive
// entry outside its folder. Through supabase-js against the local stack, plain and percent-escaped,
// beside the legitimate uploads of a crew and the office's restore of every crew's files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { database, loadEnv, makeCrew, makeUser, reportRow, tag } from '../../devstack/tests/support.mjs';

const env = loadEnv();
const t = tag();
let db;
const crews = {};
const users = {};
const reports = {};

before(async () => {
  db = await database(env);
  crews.A = await makeCrew(db, `OP${t}-A`);
  crews.B = await makeCrew(db, `OP${t}-B`);
  users.office = await makeUser(env, db, { login: `op${t}-office`, role: 'office' });
  users.workerA = await makeUser(env, db, { login: `op${t}-wa`, role: 'worker', crew: crews.A });
  users.workerB = await makeUser(env, db, { login: `op${t}-wb`, role: 'worker', crew: crews.B });
  reports.A = reportRow(crews.A, users.workerA.id, { status: 'sent' });
  reports.B = reportRow(crews.B, users.workerB.id, { status: 'sent' });
  assert.equal((await users.workerA.client.from('daily_reports').insert(reports.A)).error, null);
  assert.equal((await users.workerB.client.from('daily_reports').insert(reports.B)).error, null);
});

after(async () => {
  await db?.end();
});

const objectCount = async (bucket) =>
  Number((await db.query('select count(*) from storage.objects where bucket_id = $1', [bucket])).rows[0].count);
const objectNamed = async (bucket, name) =>
  (await db.query('select 1 from storage.objects where bucket_id = $1 and name = $2', [bucket, name])).rowCount === 1;

// Paths a worker of crew A might write for its own report A, and why each is wrong. In a column the
// text is taken as it is; on the storage URL the gateway decodes percent-escapes before it checks
// (key: refused there as an invalid key, before any policy). office: the office may write it, as
// it writes paths of every user when it restores a backup.
function badReportMediaPaths() {
  const me = users.workerA.id;
  const a = reports.A.id;
  return [
    ['dot segments climbing out', `${me}/${a}/report/../../../../tmp/evil.sh`, {}],
    ['dot segments, percent-escaped', `${me}/${a}/report/..%2F..%2F..%2F..%2Ftmp%2Fevil.sh`, { key: true }],
    ['a dot segment, escaped dots', `${me}/${a}/report/%2E%2E%2Fevil.sh`, { key: true }],
    ['another crew\'s report in the path', `${me}/${reports.B.id}/report/${randomUUID()}.jpg`, {}],
    ['another user\'s folder', `${users.workerB.id}/${a}/report/${randomUUID()}.jpg`, { office: true }],
    ['an empty segment', `${me}/${a}//${randomUUID()}.jpg`, {}],
    ['an escaped empty segment', `${me}/${a}/report/%2F${randomUUID()}.jpg`, { key: true }],
    ['a backslash', `${me}/${a}/report/..\\..\\evil.sh`, {}],
    ['an escaped backslash', `${me}/${a}/report/..%5C..%5Cevil.sh`, { key: true }],
    ['a control character', `${me}/${a}/report/a\u0001b.jpg`, { key: true }],
    ['an escaped line break', `${me}/${a}/report/a%0Ab.jpg`, { key: true }],
    ['a file name the devices never write', `${me}/${a}/report/foto 1.jpg`, {}],
    ['a missing level', `${me}/${a}/${randomUUID()}.jpg`, {}],
    ['an extra level', `${me}/${a}/report/x/${randomUUID()}.jpg`, {}],
  ];
}

test('media_files refuses every path but the shape the devices write', async (t) => {
  for (const [label, path, may] of badReportMediaPaths()) {
    await t.test(`${label}: ${path}`, async () => {
      const writers = [['worker', users.workerA.client], ...(may.office ? [] : [['office', users.office.client]])];
      for (const [who, client] of writers) {
        const { error } = await client.from('media_files').upsert({ report_id: reports.A.id, uploaded_by: users.workerA.id,
          parent_type: 'report', object_path: path, original_name: 'x.jpg' }, { onConflict: 'object_path' });
        assert.ok(error, `${who} wrote ${path}`);
        assert.ok(['23514', '42501'].includes(error.code), `${who}: ${error.code} ${error.message}`);
      }
      const stored = await db.query('select 1 from public.media_files where object_path = $1', [path]);
      assert.equal(stored.rowCount, 0);
    });
  }

  await t.test('a row whose path names another report than its own, or another incident', async () => {
    const mine = `${users.workerA.id}/${reports.A.id}/report/${randomUUID()}.jpg`;
    const cases = [
      { report_id: reports.B.id, parent_type: 'report', object_path: mine },
      { report_id: reports.A.id, parent_type: 'incident', incident_id: randomUUID(), object_path: mine },
      { report_id: reports.A.id, parent_type: 'report', object_path: `${users.workerA.id}/${reports.A.id}/${randomUUID()}/x.jpg` },
    ];
    for (const values of cases) {
      const { error } = await users.office.client.from('media_files').insert({ uploaded_by: users.workerA.id, ...values });
      assert.equal(error?.code, '23514', JSON.stringify(values));
    }
  });
});

test('report-media refuses every upload but the shape the devices write', async (t) => {
  for (const [label, path, may] of badReportMediaPaths()) {
    await t.test(`${label}: ${path}`, async () => {
      const before = await objectCount('report-media');
      const { error } = await users.workerA.client.storage.from('report-media').upload(path, Buffer.from('#!/bin/sh'), { upsert: true });
      assert.ok(error, `stored ${path}`);
      if (may.key) assert.match(error.message, /^Invalid key/);
      assert.equal(await objectCount('report-media'), before);
    });
  }

  await t.test('the office too may not upload a path outside the shape', async () => {
    const before = await objectCount('report-media');
    for (const path of [`${users.workerA.id}/${reports.A.id}/report/..%2F..%2Fevil.sh`, `${users.workerA.id}/evil.sh`]) {
      assert.ok((await users.office.client.storage.from('report-media').upload(path, Buffer.from('x'))).error, path);
    }
    assert.equal(await objectCount('report-media'), before);
  });
});

test('official-documents takes only "{user}/{official report}/{document}.{extension}"', async () => {
  const office = users.office.client.storage.from('official-documents');
  const me = users.office.id;
  const official = randomUUID();
  const bad = [
    `${me}/${official}/..%2F..%2Fevil.sh`,
    `${me}/${official}/${randomUUID()}.j%5Cpg`,
    `${me}/${official}/sub/${randomUUID()}.jpg`,
    `${me}/${official}/nota.jpg`,
    `${me}/${randomUUID()}.jpg`,
  ];
  const before = await objectCount('official-documents');
  for (const path of bad) assert.ok((await office.upload(path, Buffer.from('x'))).error, path);
  assert.equal(await objectCount('official-documents'), before);
  const good = `${me}/${official}/${randomUUID()}.jpg`;
  assert.equal((await office.upload(good, Buffer.from('pagina'))).error, null);
  assert.ok(await objectNamed('official-documents', good));
});

test('a crew\'s own uploads and the office\'s restore of every crew still work', async (t) => {
  const incident = randomUUID();
  const files = {
    reportPhoto: `${users.workerA.id}/${reports.A.id}/report/${randomUUID()}.jpg`,
    incidentVideo: `${users.workerA.id}/${reports.A.id}/${incident}/${randomUUID()}.mp4`,
    otherCrew: `${users.workerB.id}/${reports.B.id}/report/${randomUUID()}.jpg`,
  };

  await t.test('a worker uploads and lists report and incident files of its own report', async () => {
    const worker = users.workerA.client;
    for (const [path, parent] of [[files.reportPhoto, 'report'], [files.incidentVideo, 'incident']]) {
      assert.equal((await worker.storage.from('report-media').upload(path, Buffer.from(path), { upsert: true })).error, null);
      const { error } = await worker.from('media_files').upsert({ report_id: reports.A.id, uploaded_by: users.workerA.id,
        incident_id: parent === 'incident' ? incident : null, parent_type: parent, object_path: path,
        original_name: path.split('/').at(-1), size_bytes: path.length }, { onConflict: 'object_path' });
      assert.equal(error, null, path);
    }
  });

  await t.test('an escaped character of the allowed set is decoded into the stored name', async () => {
    const name = `${randomUUID()}_2.jpg`;
    const sent = `${users.workerA.id}/${reports.A.id}/report/${name.replace('_', '%5F')}`;
    assert.equal((await users.workerA.client.storage.from('report-media').upload(sent, Buffer.from('x'))).error, null);
    assert.ok(await objectNamed('report-media', `${users.workerA.id}/${reports.A.id}/report/${name}`));
  });

  await t.test('the office restores the files of every crew under their own paths', async () => {
    const office = users.office.client;
    const restored = [
      [files.reportPhoto, reports.A.id, users.workerA.id, 'report', null],
      [files.incidentVideo, reports.A.id, users.workerA.id, 'incident', incident],
      [files.otherCrew, reports.B.id, users.workerB.id, 'report', null],
    ];
    for (const [path] of restored) {
      assert.equal((await office.storage.from('report-media').upload(path, Buffer.from(`restaurado ${path}`), { upsert: true })).error, null, path);
    }
    const rows = restored.map(([path, report, uploader, parent, incidentId]) => ({ report_id: report, uploaded_by: uploader,
      incident_id: incidentId, parent_type: parent, object_path: path, original_name: path.split('/').at(-1), size_bytes: 1 }));
    assert.equal((await office.from('media_files').upsert(rows, { onConflict: 'object_path' })).error, null);
    const crewB = await users.workerB.client.storage.from('report-media').download(files.otherCrew);
    assert.equal(await crewB.data.text(), `restaurado ${files.otherCrew}`);
  });
});
