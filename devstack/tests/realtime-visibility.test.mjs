// Realtime decides who sees a change on the row as it was in that change, not as the table holds
// it when the message goes out: a report written for one crew and moved to another within moments
// must not reach the second crew with the first crew's content, nor the first with the second's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { eventLog, loadEnv, reportRow, tag, twoCrews, waitFor } from './support.mjs';

const env = loadEnv();
const t = tag();
let db;
let crews;
let users;
let world;

before(async () => {
  world = await twoCrews(env, `RV${t}`);
  ({ db, crews, users } = world);
});

after(async () => {
  await world?.end();
});

function subscribe(client, name) {
  const events = eventLog();
  const ready = new Promise((resolve, reject) => {
    client.channel(name).on('postgres_changes', { event: '*', schema: 'public', table: 'daily_reports' }, (p) => events.push(p))
      .subscribe((status, err) => {
        if (status === 'SUBSCRIBED') resolve();
        else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(err ?? new Error(status));
      });
  });
  return { events, ready };
}

test('an insert for one crew moved at once to another reaches each crew only with its own content', async () => {
  const feeds = { office: subscribe(users.office.client, 'office-daily-reports'),
    A: subscribe(users.workerA.client, 'crew-a'), B: subscribe(users.workerB.client, 'crew-b') };
  await Promise.all(Object.values(feeds).map((f) => f.ready));

  // Both changes commit together, so when the insert is sent the table already holds the moved row.
  const row = reportRow(crews.A, users.workerA.id, { project_name: `Obra de A ${t}` });
  await db.query('begin');
  await db.query(`insert into public.daily_reports (id, created_by, crew_id, crew_code, project_name, status, payload, revision)
                  values ($1, $2, $3, $4, $5, 'draft', '{}', 1)`,
    [row.id, row.created_by, crews.A.id, crews.A.code, row.project_name]);
  await db.query('update public.daily_reports set crew_id = $2, crew_code = $3, project_name = $4 where id = $1',
    [row.id, crews.B.id, crews.B.code, `Obra de B ${t}`]);
  await db.query('commit');

  const ofRow = (type) => (e) => (e.eventType === type && e.new?.id === row.id ? e : null);
  const officeInsert = await waitFor(feeds.office.events, ofRow('INSERT'), 2000, 'office insert');
  assert.equal(officeInsert.new.project_name, `Obra de A ${t}`);
  await waitFor(feeds.office.events, ofRow('UPDATE'), 2000, 'office update');
  const insertA = await waitFor(feeds.A.events, ofRow('INSERT'), 2000, 'crew A insert');
  assert.equal(insertA.new.crew_code, crews.A.code);
  const updateB = await waitFor(feeds.B.events, ofRow('UPDATE'), 2000, 'crew B update');
  assert.equal(updateB.new.project_name, `Obra de B ${t}`);

  // The feed is sent in commit order: once each crew has a later change of its own, every change
  // of the moved row has been sent or withheld.
  for (const crew of ['A', 'B']) {
    const later = reportRow(crews[crew], users[`worker${crew}`].id);
    assert.equal((await users[`worker${crew}`].client.from('daily_reports').insert(later)).error, null);
    await waitFor(feeds[crew].events, (e) => (e.new?.id === later.id ? e : null), 2000, `crew ${crew} later change`);
  }
  const seen = (log) => log.list.filter((e) => e.new?.id === row.id).map((e) => `${e.eventType} ${e.new.project_name}`);
  assert.deepEqual(seen(feeds.B.events), [`UPDATE Obra de B ${t}`]);
  assert.deepEqual(seen(feeds.A.events), [`INSERT Obra de A ${t}`]);
});
