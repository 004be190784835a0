// What the database functions and the server-kept columns do for the callers that may use them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { openScratch, buildFixture, attempt } from './support.mjs';

let db;
let f;

before(async () => {
  db = await openScratch();
  f = await buildFixture(db);
});

after(async () => {
  await db?.close();
});

// Back to the superuser inside the case's savepoint, to look at what the caller cannot see.
const asAdminOfDatabase = (c) => c.query('reset role');

const one = async (c, text, params) => (await c.query(text, params)).rows[0];

async function expectError(c, text, params, code) {
  const error = await c.query('savepoint expect_error').then(() => c.query(text, params)).then(
    () => null, (e) => e);
  await c.query('rollback to savepoint expect_error');
  assert.ok(error, `expected error ${code}`);
  assert.equal(error.code, code, error.message);
  return error;
}

async function insertReport(c, { crew = f.crews.A, author = f.users.workerA2.id, status = 'sent', workday = 'normal',
  provisional = 0, red = null, green = null, submittedAt = null, workDate = '2026-04-01' } = {}) {
  const id = randomUUID();
  await c.query(
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, work_date, workday_type, status,
       provisional_productive_meters, productive_meters, productivity_red_below, productivity_green_from,
       submitted_at, payload, revision)
     values ($1, $2, $3, $4, $5, $6, $7, $8, $8, $9, $10, $11, $12, 1)`,
    [id, author, crew.id, crew.code, workDate, workday, status, provisional, red, green, submittedAt, { id, note: 'antes' }]);
  return id;
}

test('admin_delete_report hides the report once and records it with its old content', async () => {
  await db.as(f.users.office, async (c) => {
    const before = await one(c, 'select payload, deleted_at from public.daily_reports where id = $1', [f.rows.reportBSent]);
    assert.equal(before.deleted_at, null);
    await c.query('select public.admin_delete_report(target_report_id => $1)', [f.rows.reportBSent]);
    await c.query('select public.admin_delete_report(target_report_id => $1)', [f.rows.reportBSent]);

    const listed = await c.query('select 1 from public.daily_reports where id = $1 and deleted_at is null', [f.rows.reportBSent]);
    assert.equal(listed.rowCount, 0);
    const audit = await c.query(
      `select actor_id, old_data from public.audit_logs where action = 'admin_delete_report' and entity_id = $1`,
      [f.rows.reportBSent]);
    assert.equal(audit.rowCount, 1, 'a second delete of the same report records nothing');
    assert.equal(audit.rows[0].actor_id, f.users.office.id);
    assert.deepEqual(audit.rows[0].old_data.payload, before.payload);

    await expectError(c, 'select public.admin_delete_report(target_report_id => $1)', [randomUUID()], 'P0002');
  });
});

test('request_report_correction returns the report to its crew with a newer revision', async () => {
  await db.as(f.users.office, async (c) => {
    await c.query(`select public.request_report_correction(target_report_id => $1, reason => '  Falta el cruce  ')`,
      [f.rows.reportASent]);
    const row = await one(c, 'select correction_status, correction_reason, revision from public.daily_reports where id = $1',
      [f.rows.reportASent]);
    assert.deepEqual(row, { correction_status: 'requested', correction_reason: 'Falta el cruce', revision: 2 });
    const audit = await c.query(`select new_data from public.audit_logs where action = 'request_report_correction' and entity_id = $1`,
      [f.rows.reportASent]);
    assert.equal(audit.rows[0].new_data.correction_reason, 'Falta el cruce');

    await expectError(c, `select public.request_report_correction(target_report_id => $1, reason => '   ')`, [f.rows.reportASent], '22023');
    await expectError(c, `select public.request_report_correction(target_report_id => $1, reason => 'x')`, [randomUUID()], 'P0002');

    // The crew may now send it again, once; after that the row is locked again.
    await c.query(`select set_config('request.jwt.claims', $1, true)`, [JSON.stringify(f.users.workerA.claims)]);
    const corrected = await attempt(c, `update public.daily_reports set workers = 3, correction_status = 'corrected', revision = 3
                                        where id = $1 and revision = 2`, [f.rows.reportASent]);
    assert.equal(corrected.rowCount, 1);
    const again = await attempt(c, `update public.daily_reports set workers = 4, revision = 4 where id = $1`, [f.rows.reportASent]);
    assert.equal(again.rowCount, 0);
  });
});

// Lines of one validation: [description, category, unit, quantity, linked report key]
const LINES = [
  ['zanja 1', 'Zanja', 'm', 10, 'r1'],
  ['cruce', 'Cruce', 'm', 5.5, 'r1'],
  ['zanja en m²', 'Zanja', 'm²', 7, 'r1'],
  ['acometida sin cantidad', 'Acometida', 'm', 0, 'r1'],
  ['picado', 'Picado', 'm', 4, 'r2'],
  ['sin enlace', 'Acometida', 'm', 3, null],
];

test('validate_official_measurement stores the lines and keeps the linked reports in step', async () => {
  await db.as(f.users.office, async (c) => {
    const reports = { r1: await insertReport(c), r2: await insertReport(c), r3: await insertReport(c) };
    // r3 was linked by an earlier validation and is no longer linked by this one (only the server
    // writes those columns, so the link is made as the database's owner).
    await asAdminOfDatabase(c);
    await c.query(`update public.daily_reports set official_measurement_id = $1, official_reference = 'viejo',
                   validated_productive_meters = 9 where id = $2`, [f.rows.official, reports.r3]);
    await c.query('set local role authenticated');
    const items = LINES.map(([description, category, unit, quantity, link], i) => ({
      id: randomUUID(), daily_report_id: link ? reports[link] : null, category, description,
      surface: i === 0 ? 'Asfalto' : null, zone: null, quantity, unit, people: null, hours: null, sort_order: i,
    }));
    items.push({ id: randomUUID(), daily_report_id: null, category: 'Trabajo por horas', description: 'horas',
      surface: null, zone: null, quantity: null, unit: 'h-persona', people: 3, hours: 2.5, sort_order: items.length });

    const call = (list) => c.query(
      `select public.validate_official_measurement(target_official_id => $1, official_summary => $2, line_items => $3)`,
      [f.rows.official, '1. Zanja: zanja 1 — 10 m', JSON.stringify(list)]);
    await call(items);

    const m = await one(c, 'select status, summary, official_meters from public.official_measurements where id = $1', [f.rows.official]);
    assert.deepEqual(m, { status: 'validated', summary: '1. Zanja: zanja 1 — 10 m', official_meters: 18.5 });
    const lines = await c.query(`select id, surface, people, hours, quantity, sort_order from public.official_measurement_lines
                                 where official_measurement_id = $1 order by sort_order`, [f.rows.official]);
    assert.equal(lines.rowCount, items.length, 'the earlier line of the fixture is replaced');
    assert.equal(lines.rows[0].surface, 'Asfalto');
    assert.deepEqual(lines.rows.at(-1), { id: items.at(-1).id, surface: null, people: '3', hours: 2.5, quantity: null, sort_order: 6 });

    const linked = async (key) => one(c, `select validated_productive_meters as meters, official_measurement_id as official,
                                          official_reference as reference from public.daily_reports where id = $1`, [reports[key]]);
    assert.deepEqual(await linked('r1'), { meters: 15.5, official: f.rows.official, reference: `PO-${f.s}` });
    assert.deepEqual(await linked('r2'), { meters: 0, official: f.rows.official, reference: `PO-${f.s}` });
    assert.deepEqual(await linked('r3'), { meters: null, official: null, reference: null });

    const audits = async () => (await c.query(
      `select 1 from public.audit_logs where action = 'validate_official_measurement' and entity_id = $1`, [f.rows.official])).rowCount;
    assert.equal(await audits(), 1);
    await call(items);
    assert.equal(await audits(), 1, 'validating again with the same content leaves no second trace');

    // Dropping r1's lines unlinks it; r2 keeps its link with 0 metres.
    await call(items.filter((item) => item.daily_report_id !== reports.r1));
    assert.deepEqual(await linked('r1'), { meters: null, official: null, reference: null });
    assert.deepEqual(await linked('r2'), { meters: 0, official: f.rows.official, reference: `PO-${f.s}` });
    assert.equal(await audits(), 2);

    await call([]);
    assert.equal((await c.query('select 1 from public.daily_reports where official_measurement_id = $1', [f.rows.official])).rowCount, 0);

    await expectError(c, `select public.validate_official_measurement(target_official_id => $1, official_summary => '', line_items => '[]')`,
      [randomUUID()], 'P0002');
    await expectError(c, `select public.validate_official_measurement(target_official_id => $1, official_summary => '', line_items => '{}')`,
      [f.rows.official], '22023');
  });
});

test('void_official_measurement hides it, keeps its documents and lines, and unlinks its reports', async () => {
  await db.as(f.users.office, async (c) => {
    await c.query(`select public.validate_official_measurement(target_official_id => $1, official_summary => 's', line_items => $2)`,
      [f.rows.official, JSON.stringify([{ id: f.rows.line, daily_report_id: f.rows.reportASent, category: 'Zanja',
        description: 'z', quantity: 12, unit: 'm', sort_order: 0 }])]);
    assert.equal((await one(c, 'select validated_productive_meters as m from public.daily_reports where id = $1', [f.rows.reportASent])).m, 12);

    await c.query('select public.void_official_measurement(target_official_id => $1)', [f.rows.official]);
    await c.query('select public.void_official_measurement(target_official_id => $1)', [f.rows.official]);

    const listed = await c.query('select 1 from public.official_measurements where id = $1 and deleted_at is null', [f.rows.official]);
    assert.equal(listed.rowCount, 0);
    const kept = await one(c, `select (select count(*) from public.official_measurement_documents where official_measurement_id = $1)::int as docs,
                                      (select count(*) from public.official_measurement_lines where official_measurement_id = $1)::int as lines`,
      [f.rows.official]);
    assert.deepEqual(kept, { docs: 1, lines: 1 });
    const report = await one(c, `select validated_productive_meters, official_measurement_id, official_reference
                                 from public.daily_reports where id = $1`, [f.rows.reportASent]);
    assert.deepEqual(report, { validated_productive_meters: null, official_measurement_id: null, official_reference: null });
    const audit = await c.query(`select 1 from public.audit_logs where action = 'void_official_measurement' and entity_id = $1`, [f.rows.official]);
    assert.equal(audit.rowCount, 1);
    await expectError(c, 'select public.validate_official_measurement($1, $2, $3)', [f.rows.official, '', '[]'], 'P0002');
  });
});

test('complete_first_login clears the flag of the caller only', async () => {
  await db.as(f.users.workerA, async (c) => {
    await c.query('select public.complete_first_login()');
    await asAdminOfDatabase(c);
    const rows = await c.query('select id, must_change_password from public.profiles where id = any($1)',
      [[f.users.workerA.id, f.users.workerA2.id]]);
    const flags = Object.fromEntries(rows.rows.map((r) => [r.id, r.must_change_password]));
    assert.deepEqual(flags, { [f.users.workerA.id]: false, [f.users.workerA2.id]: true });
  });
});

// [caller, what it tries, expected values of the columns the server keeps]
const GUARDED = [
  ['workerA', 'rewrites the server columns of its draft',
    `update public.daily_reports set deleted_at = now(), created_by = $2, validated_productive_meters = 99,
       official_measurement_id = $3, official_reference = 'PO-FALSO', correction_status = 'requested',
       correction_reason = 'inventado', updated_at = '2000-01-01' where id = $1`,
    { deleted: false, created_by: 'workerA2', validated: null, official: null, correction_status: 'none', correction_reason: null }],
  ['office', 'sets deleted_at directly',
    `update public.daily_reports set deleted_at = now(), updated_at = '2000-01-01' where id = $1 and $2::uuid is not null and $3::uuid is not null`,
    { deleted: false, created_by: 'workerA2', validated: null, official: null, correction_status: 'none', correction_reason: null }],
  ['office', 'writes official metres and a correction',
    `update public.daily_reports set validated_productive_meters = 7, official_measurement_id = $3,
       correction_status = 'requested', correction_reason = 'motivo', updated_at = '2000-01-01' where id = $1 and $2::uuid is not null`,
    { deleted: false, created_by: 'workerA2', validated: null, official: null, correction_status: 'requested', correction_reason: 'motivo' }],
];

test('columns the server keeps in daily_reports', async (t) => {
  for (const [who, what, text, expected] of GUARDED) {
    await t.test(`${who} ${what}`, async () => {
      await db.as(f.users[who], async (c) => {
        const outcome = await attempt(c, text, [f.rows.reportADraft, f.users.workerA.id, f.rows.official]);
        assert.equal(outcome.rowCount, 1);
        await asAdminOfDatabase(c);
        const row = await one(c, `select deleted_at, created_by, validated_productive_meters, official_measurement_id,
                                         correction_status, correction_reason, updated_at > '2001-01-01' as fresh
                                  from public.daily_reports where id = $1`, [f.rows.reportADraft]);
        assert.deepEqual({
          deleted: row.deleted_at !== null,
          created_by: Object.keys(f.users).find((k) => f.users[k].id === row.created_by),
          validated: row.validated_productive_meters,
          official: row.official_measurement_id === f.rows.official ? 'official' : row.official_measurement_id,
          correction_status: row.correction_status,
          correction_reason: row.correction_reason,
        }, expected);
        assert.equal(row.fresh, true, 'updated_at is the server time');
      });
    });
  }

  await t.test('a worker\'s new report starts without official metres or a correction request', async () => {
    await db.as(f.users.workerA, async (c) => {
      const id = randomUUID();
      await c.query(`insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision,
                       validated_productive_meters, official_measurement_id, correction_status, correction_reason, deleted_at)
                     values ($1, $2, $3, $4, 'sent', 1, 50, $5, 'requested', 'x', now())`,
        [id, f.users.workerA.id, f.crews.A.id, f.crews.A.code, f.rows.official]);
      const row = await one(c, `select validated_productive_meters, official_measurement_id, correction_status, correction_reason, deleted_at
                                from public.daily_reports where id = $1`, [id]);
      assert.deepEqual(row, { validated_productive_meters: null, official_measurement_id: null,
        correction_status: 'none', correction_reason: null, deleted_at: null });
    });
  });
});

test('daily productivity snapshots follow the sent reports of each crew and day', async (t) => {
  const snapshot = async (c, day) => one(c, `select report_count, normal_report_count, total_meters, average_meters,
                                                    red_below, green_from, light
                                             from public.daily_productivity_snapshots where crew_key = $1 and work_date = $2`,
    [f.crews.B.code, day]);

  await t.test('two reports of 60 m make a green day although each alone is red', async () => {
    await db.as(f.users.office, async (c) => {
      await insertReport(c, { crew: f.crews.B, provisional: 60, red: 80, green: 120, submittedAt: '2026-04-01T08:00:00Z' });
      await insertReport(c, { crew: f.crews.B, provisional: 60, red: 80, green: 120, submittedAt: '2026-04-01T09:00:00Z' });
      await insertReport(c, { crew: f.crews.B, provisional: 500, status: 'draft' });
      assert.deepEqual(await snapshot(c, '2026-04-01'), { report_count: 2, normal_report_count: 2, total_meters: 120,
        average_meters: 60, red_below: 80, green_from: 120, light: 'verde' });
    });
  });

  await t.test('the thresholds of the report sent last decide; official metres replace provisional ones', async () => {
    await db.as(f.users.office, async (c) => {
      const early = await insertReport(c, { crew: f.crews.B, provisional: 100, red: 50, green: 90, submittedAt: '2026-04-01T08:00:00Z' });
      await insertReport(c, { crew: f.crews.B, provisional: 0, red: 80, green: 200, submittedAt: '2026-04-01T10:00:00Z' });
      assert.equal((await snapshot(c, '2026-04-01')).light, 'amarillo');
      await asAdminOfDatabase(c);
      await c.query('update public.daily_reports set validated_productive_meters = 0 where id = $1', [early]);
      assert.equal((await snapshot(c, '2026-04-01')).light, 'rojo');
    });
  });

  await t.test('a day of rain is black; deleting its only report removes the day', async () => {
    await db.as(f.users.office, async (c) => {
      const rain = await insertReport(c, { crew: f.crews.B, workday: 'rain', provisional: 30, workDate: '2026-04-02' });
      const { red_below, green_from, ...day } = await snapshot(c, '2026-04-02');
      assert.deepEqual(day, { report_count: 1, normal_report_count: 0, total_meters: 0, average_meters: 0, light: 'negro' });
      await c.query('select public.admin_delete_report($1)', [rain]);
      assert.equal(await snapshot(c, '2026-04-02'), undefined);
    });
  });
});

test('office changes of master data leave an audit row; unchanged rewrites do not', async () => {
  await db.as(f.users.office, async (c) => {
    const { id } = await one(c, `insert into public.projects (name, active) values ('Audit', true) returning id`);
    await c.query(`update public.projects set active = true where id = $1`, [id]);
    await c.query(`update public.projects set active = false where id = $1`, [id]);
    const rows = await c.query(`select action, actor_id from public.audit_logs where entity_type = 'projects' and entity_id = $1
                                order by created_at, action`, [id]);
    assert.deepEqual(rows.rows.map((r) => r.action).sort(), ['insert', 'update']);
    assert.ok(rows.rows.every((r) => r.actor_id === f.users.office.id));
  });
});

test('deployment objects: private buckets and daily_reports in the realtime publication', async () => {
  const buckets = await db.query(`select id, public from storage.buckets where id in ('report-media', 'official-documents') order by id`);
  assert.deepEqual(buckets.rows, [{ id: 'official-documents', public: false }, { id: 'report-media', public: false }]);
  const published = await db.query(`select 1 from pg_publication_tables
                                    where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = 'daily_reports'`);
  assert.equal(published.rowCount, 1);
});
