// scripts/devstack start brings up a second, independent stack (free ports, its own keys) whose
// access tokens expire quickly; stop leaves no process, folder or file behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import https from 'node:https';
import { loadEnv } from './support.mjs';

const run = promisify(execFile);
const script = fileURLToPath(new URL('../../scripts/devstack', import.meta.url));
const fixtureEnv = loadEnv();
const TTL = 2;

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/** Processes whose command line mentions the text (the state folder names every process of a stack). */
function processesMentioning(text) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmd = readFileSync(`/proc/${entry}/cmdline`, 'utf8').replace(/\0/g, ' ');
      if (cmd.includes(text)) found.push(`${entry}: ${cmd}`);
    } catch { /* gone meanwhile */ }
  }
  return found;
}

test('start, short-lived tokens and refresh, then stop with nothing left behind', { timeout: 180_000 }, async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'zendrel-startstop-'));
  const envFile = join(dir, 'env');
  let env;
  try {
    const started = Date.now();
    const { stderr } = await run(script, ['start', '--env-file', envFile, '--token-ttl', String(TTL)], { timeout: 120_000 });
    t.diagnostic(`scripts/devstack start took ${Date.now() - started} ms (${stderr.trim().split('\n').pop()})`);
    env = loadEnv(envFile);

    await t.test('the env file describes a second stack with keys of its own', () => {
      assert.match(env.SUPABASE_URL, /^https:\/\/127\.0\.0\.1:\d+$/);
      assert.notEqual(env.SUPABASE_URL, fixtureEnv.SUPABASE_URL);
      assert.match(env.SUPABASE_PUBLISHABLE_KEY, /^sb_publishable_[A-Za-z0-9_]{31}$/);
      assert.match(env.SUPABASE_SECRET_KEY, /^sb_secret_/);
      assert.notEqual(env.SUPABASE_PUBLISHABLE_KEY, fixtureEnv.SUPABASE_PUBLISHABLE_KEY);
      assert.ok(existsSync(env.SUPABASE_CA_FILE));
      assert.ok(env.DATABASE_URL && env.DEVSTACK_CONTROL_SECRET && env.ZENDREL_LOGIN_EMAIL_DOMAIN);
      assert.ok(alive(Number(env.DEVSTACK_GATEWAY_PID)));
    });

    await t.test('an expired access token is refused, and a refresh gives a working one', async () => {
      // This stack's CA is not the one the test process trusts, so requests go through its own dispatcher.
      const ca = readFileSync(env.SUPABASE_CA_FILE, 'utf8');
      const agent = new https.Agent({ ca });
      const call = (path, { method = 'GET', headers = {}, body } = {}) => new Promise((resolve, reject) => {
        const req = https.request(`${env.SUPABASE_URL}${path}`, { method, agent, headers: { apikey: env.SUPABASE_PUBLISHABLE_KEY, ...headers } }, (res) => {
          let text = '';
          res.on('data', (c) => { text += c; });
          res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
        });
        req.on('error', reject);
        if (body) req.end(JSON.stringify(body)); else req.end();
      });
      const email = `startstop@${env.ZENDREL_LOGIN_EMAIL_DOMAIN}`;
      const created = await call('/auth/v1/admin/users', {
        method: 'POST', headers: { authorization: `Bearer ${env.SUPABASE_SECRET_KEY}`, 'content-type': 'application/json' },
        body: { email, password: 'Clave-Corta-1', email_confirm: true },
      });
      assert.equal(created.status, 200);
      const signIn = await call('/auth/v1/token?grant_type=password', {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: { email, password: 'Clave-Corta-1' },
      });
      assert.equal(signIn.status, 200);
      assert.equal(signIn.body.expires_in, TTL);
      const bearer = (token) => ({ authorization: `Bearer ${token}` });
      assert.equal((await call('/rest/v1/crews?select=code', { headers: bearer(signIn.body.access_token) })).status, 200);
      await new Promise((r) => setTimeout(r, (TTL + 1) * 1000));
      const expired = await call('/rest/v1/crews?select=code', { headers: bearer(signIn.body.access_token) });
      assert.equal(expired.status, 401);
      assert.equal(expired.body.code, 'PGRST303');
      assert.equal(expired.body.message, 'JWT expired');
      const refreshed = await call('/auth/v1/token?grant_type=refresh_token', {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: { refresh_token: signIn.body.refresh_token },
      });
      assert.equal(refreshed.status, 200);
      assert.notEqual(refreshed.body.refresh_token, signIn.body.refresh_token);
      assert.equal((await call('/rest/v1/crews?select=code', { headers: bearer(refreshed.body.access_token) })).status, 200);
      agent.destroy();
    });
  } finally {
    const stateDir = env?.DEVSTACK_STATE_DIR;
    await run(script, ['stop', '--env-file', envFile], { timeout: 60_000 });
    await t.test('stop ends every process and removes the state folder and the env file', () => {
      assert.ok(stateDir, 'the env file named a state folder');
      assert.equal(alive(Number(env.DEVSTACK_GATEWAY_PID)), false);
      assert.deepEqual(processesMentioning(stateDir), []);
      assert.equal(existsSync(stateDir), false);
      assert.equal(existsSync(envFile), false);
      assert.deepEqual(readdirSync(dir), []);
    });
    rmSync(dir, { recursive: true, force: true });
  }
});
