// Row-level security matrix: every role against every table for read, insert and update, and
// every database function called by a role that may and by one that may not. Each statement
// runs as PostgREST runs it (role switched, JWT claims set), on the real migrations.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { openScratch, buildFixture, attempt, anon, service } from './support.mjs';

let db;
let f;

before(async () => {
  db = await openScratch();
  f = await buildFixture(db);
});

after(async () => {
  await db?.close();
});

const CALLERS = ['anon', 'workerA', 'inactiveA', 'office', 'admin'];
const OFFICE = ['office', 'admin'];
const caller = (name) => (name === 'anon' ? anon : name === 'service_role' ? service : f.users[name]);
const expectation = (allowed, name) => (allowed.includes(name) ? 'permitted' : 'refused');

// --- read -------------------------------------------------------------------------------------

// [label, visible to, sql selecting the target row] — the sql gets the fixture.
const READS = [
  ['profiles: a worker\'s own row', ['workerA', ...OFFICE], (x) => [`select 1 from public.profiles where id = $1`, [x.users.workerA.id]]],
  ['profiles: an inactive user\'s own row', ['inactiveA', ...OFFICE], (x) => [`select 1 from public.profiles where id = $1`, [x.users.inactiveA.id]]],
  ['profiles: another crew\'s worker', OFFICE, (x) => [`select 1 from public.profiles where id = $1`, [x.users.workerB.id]]],
  ['crews: own crew', ['workerA', ...OFFICE], (x) => [`select 1 from public.crews where id = $1`, [x.crews.A.id]]],
  ['crews: another active crew', ['workerA', ...OFFICE], (x) => [`select 1 from public.crews where id = $1`, [x.crews.B.id]]],
  ['crews: an inactive crew', OFFICE, (x) => [`select 1 from public.crews where id = $1`, [x.crews.C.id]]],
  ['projects: active', ['workerA', ...OFFICE], (x) => [`select 1 from public.projects where id = $1`, [x.rows.projectOn]]],
  ['projects: inactive', OFFICE, (x) => [`select 1 from public.projects where id = $1`, [x.rows.projectOff]]],
  ['distribution_points: active', ['workerA', ...OFFICE], (x) => [`select 1 from public.distribution_points where id = $1`, [x.rows.dpOn]]],
  ['distribution_points: inactive', OFFICE, (x) => [`select 1 from public.distribution_points where id = $1`, [x.rows.dpOff]]],
  ['productivity_configurations: active', ['workerA', ...OFFICE], (x) => [`select 1 from public.productivity_configurations where id = $1`, [x.rows.configOn]]],
  ['productivity_configurations: inactive', OFFICE, (x) => [`select 1 from public.productivity_configurations where id = $1`, [x.rows.configOff]]],
  ['daily_reports: own crew', ['workerA', ...OFFICE], (x) => [`select 1 from public.daily_reports where id = $1`, [x.rows.reportASent]]],
  ['daily_reports: another crew', OFFICE, (x) => [`select 1 from public.daily_reports where id = $1`, [x.rows.reportBSent]]],
  ['daily_reports: own crew, deleted', OFFICE, (x) => [`select 1 from public.daily_reports where id = $1`, [x.rows.reportADeleted]]],
  ['media_files: own crew, another uploader', ['workerA', ...OFFICE], (x) => [`select 1 from public.media_files where id = $1`, [x.rows.mediaA.id]]],
  ['media_files: another crew', OFFICE, (x) => [`select 1 from public.media_files where id = $1`, [x.rows.mediaB.id]]],
  ['media_files: own upload to a deleted report', OFFICE, (x) => [`select 1 from public.media_files where id = $1`, [x.rows.mediaADeleted.id]]],
  ['official_measurements', OFFICE, (x) => [`select 1 from public.official_measurements where id = $1`, [x.rows.official]]],
  ['official_measurement_documents', OFFICE, (x) => [`select 1 from public.official_measurement_documents where id = $1`, [x.rows.document]]],
  ['official_measurement_lines', OFFICE, (x) => [`select 1 from public.official_measurement_lines where id = $1`, [x.rows.line]]],
  ['audit_logs', OFFICE, (x) => [`select 1 from public.audit_logs where id = $1`, [x.rows.audit]]],
  ['technical_events', OFFICE, (x) => [`select 1 from public.technical_events where id = $1`, [x.rows.event]]],
  ['app_versions: active', ['workerA', ...OFFICE], (x) => [`select 1 from public.app_versions where id = $1`, [x.rows.versionOn]]],
  ['app_versions: inactive', OFFICE, (x) => [`select 1 from public.app_versions where id = $1`, [x.rows.versionOff]]],
  ['daily_productivity_snapshots', OFFICE, (x) => [`select 1 from public.daily_productivity_snapshots where crew_key = $1`, [x.crews.A.code]]],
  ['storage report-media: own crew\'s file', ['workerA', ...OFFICE], (x) => [`select 1 from storage.objects where bucket_id = 'report-media' and name = $1`, [x.rows.mediaA.path]]],
  ['storage report-media: another crew\'s file', OFFICE, (x) => [`select 1 from storage.objects where bucket_id = 'report-media' and name = $1`, [x.rows.mediaB.path]]],
  ['storage report-media: own file of a deleted report', OFFICE, (x) => [`select 1 from storage.objects where bucket_id = 'report-media' and name = $1`, [x.rows.mediaADeleted.path]]],
  ['storage official-documents', OFFICE, (x) => [`select 1 from storage.objects where bucket_id = 'official-documents' and name = $1`, [x.rows.documentPath]]],
];

test('read', async (t) => {
  for (const [label, visibleTo, sql] of READS) {
    for (const who of CALLERS) {
      const expected = expectation(visibleTo, who);
      await t.test(`${label} as ${who}: ${expected}`, async () => {
        const [text, params] = sql(f);
        const rows = await db.as(caller(who), async (c) => (await c.query(text, params)).rowCount);
        assert.equal(rows === 1 ? 'permitted' : 'refused', expected);
      });
    }
  }
});

// --- insert -----------------------------------------------------------------------------------

const uid = (who) => (who === 'anon' ? null : f.users[who].id);

// [label, allowed callers, callers to try, sql for the caller]
const INSERTS = [
  ['profiles', [], CALLERS, (who) => [
    `insert into public.profiles (id, username, role) values ($1, 'X', 'administrator')`, [f.users.noCrew.id]]],
  ['crews', OFFICE, CALLERS, () => [`insert into public.crews (code, name) values ($1, $1)`, [`NEW-${randomUUID()}`]]],
  ['projects', OFFICE, CALLERS, () => [`insert into public.projects (name, active) values ('Nuevo', true)`, []]],
  ['distribution_points', OFFICE, CALLERS, () => [
    `insert into public.distribution_points (project_id, code) values ($1, 'DP-NEW')`, [f.rows.projectOn]]],
  ['productivity_configurations', OFFICE, CALLERS, () => [
    `insert into public.productivity_configurations (red_below, green_from, active) values (80, 120, true)`, []]],
  ['daily_reports: own crew, own user id', ['workerA', ...OFFICE], CALLERS, (who) => [
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision) values ($1, $2, $3, $4, 'sent', 1)`,
    [randomUUID(), uid(who), f.crews.A.id, f.crews.A.code]]],
  ['daily_reports: another crew', OFFICE, ['workerA', 'office'], (who) => [
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision) values ($1, $2, $3, $4, 'sent', 1)`,
    [randomUUID(), uid(who), f.crews.B.id, f.crews.B.code]]],
  ['daily_reports: own crew under another user id', [], ['workerA'], () => [
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision) values ($1, $2, $3, $4, 'sent', 1)`,
    [randomUUID(), f.users.workerA2.id, f.crews.A.id, f.crews.A.code]]],
  ['daily_reports: own crew id with another crew\'s code', [], ['workerA'], (who) => [
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision) values ($1, $2, $3, $4, 'sent', 1)`,
    [randomUUID(), uid(who), f.crews.A.id, f.crews.B.code]]],
  ['daily_reports: worker without a crew', [], ['noCrew'], (who) => [
    `insert into public.daily_reports (id, created_by, crew_id, crew_code, status, revision) values ($1, $2, null, 'X', 'sent', 1)`,
    [randomUUID(), uid(who)]]],
  ['media_files: own crew\'s report, own folder', ['workerA', ...OFFICE], CALLERS, (who) => [
    `insert into public.media_files (report_id, uploaded_by, parent_type, object_path, original_name)
     values ($1, $2, 'report', $3, 'a.jpg')`,
    [f.rows.reportASent, uid(who), `${uid(who) ?? 'anon'}/${f.rows.reportASent}/report/${randomUUID()}.jpg`]]],
  ['media_files: another crew\'s report', OFFICE, ['workerA', 'office'], (who) => [
    `insert into public.media_files (report_id, uploaded_by, parent_type, object_path, original_name)
     values ($1, $2, 'report', $3, 'a.jpg')`,
    [f.rows.reportBSent, uid(who), `${uid(who)}/${f.rows.reportBSent}/report/${randomUUID()}.jpg`]]],
  ['media_files: own crew\'s deleted report', OFFICE, ['workerA', 'office'], (who) => [
    `insert into public.media_files (report_id, uploaded_by, parent_type, object_path, original_name)
     values ($1, $2, 'report', $3, 'a.jpg')`,
    [f.rows.reportADeleted, uid(who), `${uid(who)}/${f.rows.reportADeleted}/report/${randomUUID()}.jpg`]]],
  ['media_files: another user\'s folder', [], ['workerA'], (who) => [
    `insert into public.media_files (report_id, uploaded_by, parent_type, object_path, original_name)
     values ($1, $2, 'report', $3, 'a.jpg')`,
    [f.rows.reportASent, uid(who), `${f.users.workerA2.id}/${f.rows.reportASent}/report/${randomUUID()}.jpg`]]],
  ['media_files: under another user id', [], ['workerA'], () => [
    `insert into public.media_files (report_id, uploaded_by, parent_type, object_path, original_name)
     values ($1, $2, 'report', $3, 'a.jpg')`,
    [f.rows.reportASent, f.users.workerA2.id, `${f.users.workerA.id}/${f.rows.reportASent}/report/${randomUUID()}.jpg`]]],
  ['official_measurements', OFFICE, CALLERS, () => [
    `insert into public.official_measurements (id, reference, status) values ($1, 'PO-X', 'pending')`, [randomUUID()]]],
  ['official_measurement_documents', OFFICE, CALLERS, () => [
    `insert into public.official_measurement_documents (id, official_measurement_id, object_path) values ($1, $2, 'x/y.jpg')`,
    [randomUUID(), f.rows.official]]],
  ['official_measurement_lines', OFFICE, CALLERS, () => [
    `insert into public.official_measurement_lines (id, official_measurement_id, category, description, quantity, unit)
     values ($1, $2, 'Zanja', 'x', 1, 'm')`, [randomUUID(), f.rows.official]]],
  ['audit_logs', [], CALLERS, (who) => [
    `insert into public.audit_logs (actor_id, action, entity_type) values ($1, 'forged', 'x')`, [uid(who)]]],
  ['technical_events: as itself', ['workerA', ...OFFICE], CALLERS, (who) => [
    `insert into public.technical_events (area, severity, message, user_id) values ('report_sync', 'error', 'x', $1)`, [uid(who)]]],
  ['technical_events: as another user', [], ['workerA'], () => [
    `insert into public.technical_events (area, severity, message, user_id) values ('report_sync', 'error', 'x', $1)`,
    [f.users.workerB.id]]],
  ['app_versions', OFFICE, CALLERS, () => [
    `insert into public.app_versions (version_name, build_number, download_url) values ('99', 99, 'https://x.invalid')`, []]],
  ['daily_productivity_snapshots', [], CALLERS, () => [
    `insert into public.daily_productivity_snapshots (crew_key, work_date, report_count, normal_report_count, total_meters,
       average_meters, red_below, green_from, light) values ('X', '2026-01-01', 1, 1, 1, 1, 1, 2, 'rojo')`, []]],
  ['storage report-media: own folder', ['workerA', ...OFFICE], CALLERS, (who) => [
    `insert into storage.objects (bucket_id, name, owner) values ('report-media', $1, $2)`,
    [`${uid(who) ?? 'anon'}/${f.rows.reportASent}/report/${randomUUID()}.jpg`, uid(who)]]],
  ['storage report-media: another user\'s folder', OFFICE, ['workerA', 'office'], (who) => [
    `insert into storage.objects (bucket_id, name, owner) values ('report-media', $1, $2)`,
    [`${f.users.workerB.id}/${f.rows.reportBSent}/report/${randomUUID()}.jpg`, uid(who)]]],
  ['storage official-documents', OFFICE, CALLERS, (who) => [
    `insert into storage.objects (bucket_id, name, owner) values ('official-documents', $1, $2)`,
    [`${uid(who) ?? 'anon'}/${randomUUID()}/${randomUUID()}.jpg`, uid(who)]]],
];

test('insert', async (t) => {
  for (const [label, allowed, tried, sql] of INSERTS) {
    for (const who of tried) {
      const expected = expectation(allowed, who);
      await t.test(`${label} as ${who}: ${expected}`, async () => {
        const [text, params] = sql(who);
        const outcome = await db.as(caller(who), (c) => attempt(c, text, params));
        assert.equal(outcome.ok ? 'permitted' : 'refused', expected);
      });
    }
  }
});

// --- update -----------------------------------------------------------------------------------

// [label, allowed callers, callers to try, sql returning the changed rows]
const UPDATES = [
  ['profiles: own row', [], ['workerA', 'inactiveA', 'office', 'admin'], (who) => [
    `update public.profiles set role = 'administrator', active = true, must_change_password = false where id = $1`, [uid(who)]]],
  ['profiles: another user\'s row', [], CALLERS, () => [
    `update public.profiles set active = false where id = $1`, [f.users.workerB.id]]],
  ['crews', OFFICE, CALLERS, () => [`update public.crews set name = 'x' where id = $1`, [f.crews.B.id]]],
  ['projects', OFFICE, CALLERS, () => [`update public.projects set active = false where id = $1`, [f.rows.projectOn]]],
  ['distribution_points', OFFICE, CALLERS, () => [`update public.distribution_points set active = false where id = $1`, [f.rows.dpOn]]],
  ['productivity_configurations', OFFICE, CALLERS, () => [
    `update public.productivity_configurations set red_below = 1 where id = $1`, [f.rows.configOn]]],
  ['daily_reports: own crew\'s draft', ['workerA', ...OFFICE], CALLERS, () => [
    `update public.daily_reports set workers = 7, revision = 2 where id = $1`, [f.rows.reportADraft]]],
  ['daily_reports: own crew\'s sent report', OFFICE, CALLERS, () => [
    `update public.daily_reports set workers = 7, revision = 2 where id = $1`, [f.rows.reportASent]]],
  ['daily_reports: own crew\'s report returned for correction', ['workerA', ...OFFICE], CALLERS, () => [
    `update public.daily_reports set workers = 7, correction_status = 'corrected', revision = 2 where id = $1`,
    [f.rows.reportARequested]]],
  ['daily_reports: own crew\'s deleted draft', OFFICE, CALLERS, () => [
    `update public.daily_reports set workers = 7 where id = $1`, [f.rows.reportADeleted]]],
  ['daily_reports: another crew\'s report', OFFICE, CALLERS, () => [
    `update public.daily_reports set workers = 7 where id = $1`, [f.rows.reportBSent]]],
  ['daily_reports: moving own draft to another crew', OFFICE, ['workerA', 'office'], () => [
    `update public.daily_reports set crew_id = $2, crew_code = $3 where id = $1`,
    [f.rows.reportADraft, f.crews.B.id, f.crews.B.code]]],
  ['media_files: another uploader\'s row', OFFICE, CALLERS, () => [
    `update public.media_files set size_bytes = 9 where id = $1`, [f.rows.mediaA.id]]],
  ['media_files: own row', ['workerA2'], ['workerA2'], () => [
    `update public.media_files set size_bytes = 9 where id = $1`, [f.rows.mediaA.id]]],
  ['official_measurements', OFFICE, CALLERS, () => [
    `update public.official_measurements set summary = 'x' where id = $1`, [f.rows.official]]],
  ['official_measurement_documents', OFFICE, CALLERS, () => [
    `update public.official_measurement_documents set sort_order = 3 where id = $1`, [f.rows.document]]],
  ['official_measurement_lines', OFFICE, CALLERS, () => [
    `update public.official_measurement_lines set quantity = 3 where id = $1`, [f.rows.line]]],
  ['audit_logs', [], CALLERS, () => [`update public.audit_logs set action = 'forged' where id = $1`, [f.rows.audit]]],
  ['technical_events', [], CALLERS, () => [`update public.technical_events set message = 'forged' where id = $1`, [f.rows.event]]],
  ['app_versions', OFFICE, CALLERS, () => [`update public.app_versions set mandatory = true where id = $1`, [f.rows.versionOn]]],
  ['daily_productivity_snapshots', [], CALLERS, () => [
    `update public.daily_productivity_snapshots set light = 'verde' where crew_key = $1`, [f.crews.A.code]]],
  ['storage report-media: another uploader\'s file', OFFICE, CALLERS, () => [
    `update storage.objects set metadata = '{}' where bucket_id = 'report-media' and name = $1`, [f.rows.mediaA.path]]],
  ['storage report-media: own file', ['workerA2'], ['workerA2'], () => [
    `update storage.objects set metadata = '{}' where bucket_id = 'report-media' and name = $1`, [f.rows.mediaA.path]]],
  ['storage official-documents', OFFICE, CALLERS, () => [
    `update storage.objects set metadata = '{}' where bucket_id = 'official-documents' and name = $1`, [f.rows.documentPath]]],
];

test('update', async (t) => {
  for (const [label, allowed, tried, sql] of UPDATES) {
    for (const who of tried) {
      const expected = expectation(allowed, who);
      await t.test(`${label} as ${who}: ${expected}`, async () => {
        const [text, params] = sql(who);
        const outcome = await db.as(caller(who), (c) => attempt(c, text, params));
        assert.equal(outcome.ok && outcome.rowCount === 1 ? 'permitted' : 'refused', expected);
      });
    }
  }
});

// --- database functions -----------------------------------------------------------------------

const FUNCTIONS = [
  ['complete_first_login', ['workerA', ...OFFICE], () => [`select public.complete_first_login()`, []]],
  ['admin_delete_report', OFFICE, () => [`select public.admin_delete_report(target_report_id => $1)`, [f.rows.reportBSent]]],
  ['request_report_correction', OFFICE, () => [
    `select public.request_report_correction(target_report_id => $1, reason => 'Revisa los metros')`, [f.rows.reportBSent]]],
  ['validate_official_measurement', OFFICE, () => [
    `select public.validate_official_measurement(target_official_id => $1, official_summary => '', line_items => '[]'::jsonb)`,
    [f.rows.official]]],
  ['void_official_measurement', OFFICE, () => [
    `select public.void_official_measurement(target_official_id => $1)`, [f.rows.official]]],
  ['account_has_activity', ['service_role'], () => [`select public.account_has_activity($1)`, [f.users.workerA.id]]],
];

test('database functions', async (t) => {
  for (const [name, allowed, sql] of FUNCTIONS) {
    for (const who of [...CALLERS, 'service_role']) {
      if (name !== 'account_has_activity' && who === 'service_role') continue;
      const expected = expectation(allowed, who);
      await t.test(`${name} as ${who}: ${expected}`, async () => {
        const [text, params] = sql();
        const outcome = await db.as(caller(who), (c) => attempt(c, text, params));
        assert.equal(outcome.ok ? 'permitted' : 'refused', expected);
      });
    }
  }
});
