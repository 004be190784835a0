// /auth/v1: GoTrue's password sign-in, refresh-token rotation, user, logout and the admin user API.
import type pg from "pg";
import { admin, bearer, CallerError, config, constantTimeEqual, corsHeaders, json, keyRole, signJwt, verifyJwt } from "./common.ts";

const API_VERSION = "2024-01-01";
const REUSE_INTERVAL_S = 10;
const MIN_PASSWORD = 6;
const UUID_RE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

class AuthError extends Error {
  constructor(public status: number, public code: string, message: string, public extra: Record<string, unknown> = {}) {
    super(message);
  }
}

class OAuthError extends Error {
  constructor(public error: string, public description: string) {
    super(description);
  }
}

function errorResponse(req: Request, e: unknown): Response {
  if (e instanceof OAuthError) return json(400, { error: e.error, error_description: e.description });
  if (!(e instanceof AuthError)) {
    console.error("auth: unexpected", e);
    e = new AuthError(500, "unexpected_failure", "Unexpected failure, please check server logs for more information");
  }
  const err = e as AuthError;
  const versioned = (req.headers.get("x-supabase-api-version") ?? "") >= API_VERSION;
  const headers: Record<string, string> = { "x-sb-error-code": err.code };
  if (versioned) {
    headers["x-supabase-api-version"] = API_VERSION;
    return json(err.status, { code: err.code, message: err.message, ...err.extra }, headers);
  }
  return json(err.status, { code: err.status, error_code: err.code, msg: err.message, ...err.extra }, headers);
}

function ok(body: unknown, headers: Record<string, string> = {}): Response {
  return json(200, body, { "x-supabase-api-version": API_VERSION, ...headers });
}

// ---------------------------------------------------------------------------------------------

const USER_COLUMNS = `id, aud, role, email, encrypted_password,
  to_json(email_confirmed_at) #>> '{}' as email_confirmed_at, raw_app_meta_data, raw_user_meta_data,
  to_json(banned_until) #>> '{}' as banned_until, coalesce(banned_until > now(), false) as banned,
  to_json(last_sign_in_at) #>> '{}' as last_sign_in_at,
  to_json(created_at) #>> '{}' as created_at, to_json(updated_at) #>> '{}' as updated_at`;

/** A row of USER_COLUMNS: times as ISO text, metadata as stored. */
interface UserRow {
  id: string;
  aud: string;
  role: string;
  email: string | null;
  encrypted_password: string | null;
  email_confirmed_at: string | null;
  raw_app_meta_data: Record<string, unknown> | null;
  raw_user_meta_data: Record<string, unknown> | null;
  banned_until: string | null;
  banned: boolean;
  last_sign_in_at: string | null;
  created_at: string;
  updated_at: string;
}

function userJson(u: UserRow) {
  const out: Record<string, unknown> = {
    id: u.id,
    aud: u.aud,
    role: u.role,
    email: u.email ?? "",
    phone: "",
    app_metadata: u.raw_app_meta_data ?? {},
    user_metadata: u.raw_user_meta_data ?? {},
    identities: u.email
      ? [{
        identity_id: u.id, id: u.id, user_id: u.id,
        identity_data: { email: u.email, email_verified: !!u.email_confirmed_at, phone_verified: false, sub: u.id },
        provider: "email", last_sign_in_at: u.last_sign_in_at ?? u.created_at, created_at: u.created_at,
        updated_at: u.updated_at, email: u.email,
      }]
      : [],
    created_at: u.created_at,
    updated_at: u.updated_at,
    is_anonymous: false,
  };
  if (u.email_confirmed_at) {
    out.email_confirmed_at = u.email_confirmed_at;
    out.confirmed_at = u.email_confirmed_at;
  }
  if (u.last_sign_in_at) out.last_sign_in_at = u.last_sign_in_at;
  if (u.banned_until) out.banned_until = u.banned_until;
  return out;
}

async function userById(c: pg.PoolClient | pg.Pool, id: string): Promise<UserRow | null> {
  const r = await c.query(`select ${USER_COLUMNS} from auth.users where id = $1`, [id]);
  return r.rows[0] ?? null;
}

function randomToken(bytes = 30): string {
  const b = crypto.getRandomValues(new Uint8Array(bytes));
  return btoa(String.fromCharCode(...b)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function readJson(req: Request): Promise<Record<string, unknown>> {
  const text = await req.text();
  if (!text.trim()) return {};
  try {
    const v = JSON.parse(text);
    if (v && typeof v === "object" && !Array.isArray(v)) return v;
  } catch { /* fall through */ }
  throw new AuthError(400, "bad_json", "Could not parse request body as JSON");
}

function checkPassword(pw: unknown) {
  if (typeof pw !== "string" || pw.length < MIN_PASSWORD) {
    throw new AuthError(422, "weak_password", `Password should be at least ${MIN_PASSWORD} characters.`, {
      weak_password: { reasons: ["length"] },
    });
  }
}

async function sessionResponse(c: pg.PoolClient, user: UserRow, sessionId: string, refreshToken: string) {
  const ttl = config.accessTokenTtl;
  const now = Math.floor(Date.now() / 1000);
  const claims = {
    aud: "authenticated",
    iss: `${config.publicUrl}/auth/v1`,
    sub: user.id,
    email: user.email ?? "",
    phone: "",
    app_metadata: user.raw_app_meta_data ?? {},
    user_metadata: user.raw_user_meta_data ?? {},
    role: "authenticated",
    aal: "aal1",
    amr: [{ method: "password", timestamp: now }],
    session_id: sessionId,
    is_anonymous: false,
  };
  const accessToken = await signJwt(claims, ttl);
  const fresh = await userById(c, user.id);
  return {
    access_token: accessToken,
    token_type: "bearer",
    expires_in: ttl,
    expires_at: now + ttl,
    refresh_token: refreshToken,
    user: userJson(fresh ?? user),
  };
}

async function tx<T>(fn: (c: pg.PoolClient) => Promise<T>): Promise<T> {
  const c = await admin.connect();
  try {
    await c.query("begin");
    const out = await fn(c);
    await c.query("commit");
    return out;
  } catch (e) {
    await c.query("rollback").catch(() => {});
    throw e;
  } finally {
    c.release();
  }
}

// ---------------------------------------------------------------------------------------------

async function passwordGrant(req: Request) {
  const body = await readJson(req);
  const email = typeof body.email === "string" ? body.email.trim() : "";
  const phone = typeof body.phone === "string" ? body.phone.trim() : "";
  if ((email && phone) || (!email && !phone)) {
    throw new AuthError(400, "validation_failed", "Only an email address or phone number should be provided on login.");
  }
  const password = typeof body.password === "string" ? body.password : "";
  return await tx(async (c) => {
    const r = await c.query(
      `select ${USER_COLUMNS}, (encrypted_password is not null and encrypted_password = crypt($2, encrypted_password)) as pw_ok
       from auth.users where lower(email) = lower($1)`,
      [email, password],
    );
    const u = r.rows[0];
    if (!u || !u.pw_ok || phone) throw new AuthError(400, "invalid_credentials", "Invalid login credentials");
    if (u.banned) throw new AuthError(400, "user_banned", "User is banned");
    if (!u.email_confirmed_at) throw new AuthError(400, "email_not_confirmed", "Email not confirmed");
    const s = await c.query("insert into devstack.sessions (user_id) values ($1) returning id", [u.id]);
    const token = randomToken();
    await c.query("insert into devstack.refresh_tokens (token, session_id) values ($1, $2)", [token, s.rows[0].id]);
    await c.query("update auth.users set last_sign_in_at = now() where id = $1", [u.id]);
    return await sessionResponse(c, u, s.rows[0].id, token);
  });
}

async function refreshGrant(req: Request) {
  const body = await readJson(req);
  const token = typeof body.refresh_token === "string" ? body.refresh_token : "";
  if (!token) throw new OAuthError("invalid_request", "refresh_token required");
  const result = await tx(async (c) => {
    const r = await c.query(
      `select t.id, t.session_id, t.revoked, s.user_id, (t.updated_at > now() - make_interval(secs => $2)) as recent
       from devstack.refresh_tokens t join devstack.sessions s on s.id = t.session_id
       where t.token = $1 for update of t, s`,
      [token, REUSE_INTERVAL_S],
    );
    const t = r.rows[0];
    if (!t) throw new AuthError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    const u = await userById(c, t.user_id);
    if (!u) throw new AuthError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    if (u.banned) throw new AuthError(400, "user_banned", "Invalid Refresh Token: User Banned");
    if (t.revoked) {
      // A retry after a lost answer gets the session's current token; any later reuse means the
      // token leaked, and the whole session goes.
      const active = await c.query(
        "select token from devstack.refresh_tokens where session_id = $1 and not revoked order by id desc limit 1",
        [t.session_id],
      );
      if (t.recent && active.rows[0]) return { session: await sessionResponse(c, u, t.session_id, active.rows[0].token) };
      await c.query("delete from devstack.sessions where id = $1", [t.session_id]);
      return { error: new AuthError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used") };
    }
    await c.query("update devstack.refresh_tokens set revoked = true, updated_at = now() where id = $1", [t.id]);
    const next = randomToken();
    await c.query("insert into devstack.refresh_tokens (token, session_id, parent) values ($1, $2, $3)", [next, t.session_id, token]);
    await c.query("update devstack.sessions set refreshed_at = now() where id = $1", [t.session_id]);
    return { session: await sessionResponse(c, u, t.session_id, next) };
  });
  if (result.error) throw result.error;
  return result.session;
}

interface UserAuth {
  claims: Record<string, unknown>;
  user: UserRow;
  sessionId: string;
}

async function requireUser(req: Request): Promise<UserAuth> {
  const token = bearer(req);
  if (!token || keyRole(token)) throw new AuthError(401, "no_authorization", "This endpoint requires a Bearer token");
  let claims: Record<string, unknown>;
  try {
    claims = await verifyJwt(token);
  } catch (e) {
    const detail = e instanceof CallerError && e.kind === "expired_jwt" ? "token has invalid claims: token is expired" : "signature is invalid";
    throw new AuthError(403, "bad_jwt", `invalid JWT: unable to parse or verify signature, ${detail}`);
  }
  if (typeof claims.sub !== "string" || !UUID_RE.test(claims.sub)) {
    throw new AuthError(403, "bad_jwt", "invalid claim: missing sub claim");
  }
  const user = await userById(admin, claims.sub);
  if (!user) throw new AuthError(403, "user_not_found", "User from sub claim in JWT does not exist");
  const sid = typeof claims.session_id === "string" ? claims.session_id : "";
  const s = UUID_RE.test(sid) ? await admin.query("select 1 from devstack.sessions where id = $1", [sid]) : { rowCount: 0 };
  if (!s.rowCount) throw new AuthError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
  return { claims, user, sessionId: sid };
}

function mergeMeta(base: Record<string, unknown> | null, patch: unknown): Record<string, unknown> {
  const out = { ...(base ?? {}) };
  if (patch && typeof patch === "object" && !Array.isArray(patch)) {
    for (const [k, v] of Object.entries(patch)) {
      if (v === null) delete out[k];
      else out[k] = v;
    }
  }
  return out;
}

async function updateUser(req: Request) {
  const who = await requireUser(req);
  const body = await readJson(req);
  return await tx(async (c) => {
    if (body.password !== undefined && body.password !== null) {
      checkPassword(body.password);
      const same = await c.query("select encrypted_password = crypt($2, encrypted_password) as same from auth.users where id = $1", [who.user.id, body.password]);
      if (same.rows[0]?.same) throw new AuthError(422, "same_password", "New password should be different from the old password.");
      await c.query("update auth.users set encrypted_password = crypt($2, gen_salt('bf')), updated_at = now() where id = $1", [who.user.id, body.password]);
      // A new password ends every other session of the user.
      await c.query("delete from devstack.sessions where user_id = $1 and id <> $2", [who.user.id, who.sessionId]);
    }
    if (body.data !== undefined) {
      await c.query("update auth.users set raw_user_meta_data = $2, updated_at = now() where id = $1",
        [who.user.id, JSON.stringify(mergeMeta(who.user.raw_user_meta_data, body.data))]);
    }
    if (typeof body.email === "string" && body.email.trim() && body.email.trim().toLowerCase() !== (who.user.email ?? "").toLowerCase()) {
      const taken = await c.query("select 1 from auth.users where lower(email) = lower($1)", [body.email.trim()]);
      if (taken.rowCount) throw new AuthError(422, "email_exists", "A user with this email address has already been registered");
      await c.query("update auth.users set email = $2, updated_at = now() where id = $1", [who.user.id, body.email.trim()]);
    }
    return userJson((await userById(c, who.user.id))!);
  });
}

async function logout(req: Request, url: URL): Promise<Response> {
  const scope = url.searchParams.get("scope") ?? "global";
  if (!["global", "local", "others"].includes(scope)) {
    throw new AuthError(400, "validation_failed", "Unsupported logout scope \"" + scope + "\"");
  }
  const who = await requireUser(req);
  if (scope === "global") await admin.query("delete from devstack.sessions where user_id = $1", [who.user.id]);
  if (scope === "local") await admin.query("delete from devstack.sessions where id = $1", [who.sessionId]);
  if (scope === "others") await admin.query("delete from devstack.sessions where user_id = $1 and id <> $2", [who.user.id, who.sessionId]);
  return new Response(null, { status: 204, headers: corsHeaders });
}

// ---------------------------------------------------------------------------------------------
// Admin API (secret key or a service_role JWT).

async function requireAdmin(req: Request) {
  const token = bearer(req);
  if (!token) throw new AuthError(401, "no_authorization", "This endpoint requires a Bearer token");
  if (constantTimeEqual(token, config.secretKey)) return;
  if (token.startsWith("sb_")) throw new AuthError(403, "not_admin", "User not allowed");
  let claims: Record<string, unknown>;
  try {
    claims = await verifyJwt(token);
  } catch {
    throw new AuthError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, signature is invalid");
  }
  if (claims.role !== "service_role" && claims.role !== "supabase_admin") throw new AuthError(403, "not_admin", "User not allowed");
}

/** Go's time.ParseDuration, the format of ban_duration. */
export function parseGoDuration(s: string): number | null {
  const units: Record<string, number> = { ns: 1e-6, us: 1e-3, "µs": 1e-3, ms: 1, s: 1000, m: 60000, h: 3600000 };
  if (s === "0") return 0;
  const re = /(\d+(?:\.\d*)?|\.\d+)(ns|us|µs|ms|s|m|h)/gy;
  let total = 0, matched = 0;
  let m: RegExpExecArray | null;
  while ((m = re.exec(s)) !== null) {
    total += parseFloat(m[1]) * units[m[2]];
    matched = re.lastIndex;
  }
  return matched === s.length && s.length > 0 ? total : null;
}

function banUntil(v: unknown): { set: boolean; until: string | null } {
  if (v === undefined || v === null || v === "") return { set: false, until: null };
  if (v === "none") return { set: true, until: null };
  const ms = typeof v === "string" ? parseGoDuration(v) : null;
  if (ms === null) throw new AuthError(400, "validation_failed", `invalid format for ban duration: time: invalid duration "${String(v)}"`);
  return { set: true, until: new Date(Date.now() + ms).toISOString() };
}

async function adminCreate(req: Request) {
  const body = await readJson(req);
  const email = typeof body.email === "string" ? body.email.trim() : "";
  if (!email || !/^[^@\s]+@[^@\s]+$/.test(email)) {
    throw new AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  }
  if (body.password !== undefined && body.password !== null) checkPassword(body.password);
  const password = typeof body.password === "string" ? body.password : randomToken(24);
  if (body.id !== undefined && (typeof body.id !== "string" || !UUID_RE.test(body.id))) {
    throw new AuthError(400, "validation_failed", "ID must conform to the uuid v4 format");
  }
  const ban = banUntil(body.ban_duration);
  const appMeta = mergeMeta({ provider: "email", providers: ["email"] }, body.app_metadata);
  const userMeta = mergeMeta({}, body.user_metadata);
  return await tx(async (c) => {
    const taken = await c.query("select 1 from auth.users where lower(email) = lower($1)", [email]);
    if (taken.rowCount) throw new AuthError(422, "email_exists", "A user with this email address has already been registered");
    const r = await c.query(
      `insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_app_meta_data, raw_user_meta_data, banned_until)
       values (coalesce($1::uuid, gen_random_uuid()), $2, crypt($3, gen_salt('bf')), case when $4 then now() end, $5, $6, $7)
       returning id`,
      [body.id ?? null, email, password, body.email_confirm === true, JSON.stringify(appMeta), JSON.stringify(userMeta), ban.until],
    );
    return userJson((await userById(c, r.rows[0].id))!);
  });
}

function checkUserId(id: string) {
  if (!UUID_RE.test(id)) throw new AuthError(404, "validation_failed", "user_id must be an UUID");
}

async function adminUpdate(req: Request, id: string) {
  checkUserId(id);
  const body = await readJson(req);
  return await tx(async (c) => {
    const u = await userById(c, id);
    if (!u) throw new AuthError(404, "user_not_found", "User not found");
    if (body.password !== undefined && body.password !== null) {
      checkPassword(body.password);
      await c.query("update auth.users set encrypted_password = crypt($2, gen_salt('bf')) where id = $1", [id, body.password]);
      // An administrator's password change keeps no session.
      await c.query("delete from devstack.sessions where user_id = $1", [id]);
    }
    if (typeof body.email === "string" && body.email.trim()) {
      const taken = await c.query("select 1 from auth.users where lower(email) = lower($1) and id <> $2", [body.email.trim(), id]);
      if (taken.rowCount) throw new AuthError(422, "email_exists", "A user with this email address has already been registered");
      await c.query("update auth.users set email = $2 where id = $1", [id, body.email.trim()]);
    }
    if (body.email_confirm === true) await c.query("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where id = $1", [id]);
    if (body.user_metadata !== undefined) {
      await c.query("update auth.users set raw_user_meta_data = $2 where id = $1", [id, JSON.stringify(mergeMeta(u.raw_user_meta_data, body.user_metadata))]);
    }
    if (body.app_metadata !== undefined) {
      await c.query("update auth.users set raw_app_meta_data = $2 where id = $1", [id, JSON.stringify(mergeMeta(u.raw_app_meta_data, body.app_metadata))]);
    }
    const ban = banUntil(body.ban_duration);
    if (ban.set) await c.query("update auth.users set banned_until = $2 where id = $1", [id, ban.until]);
    await c.query("update auth.users set updated_at = now() where id = $1", [id]);
    return userJson((await userById(c, id))!);
  });
}

async function adminDelete(id: string) {
  checkUserId(id);
  try {
    const r = await admin.query("delete from auth.users where id = $1", [id]);
    if (!r.rowCount) throw new AuthError(404, "user_not_found", "User not found");
  } catch (e) {
    if (e instanceof AuthError) throw e;
    console.error("auth: delete user", e);
    throw new AuthError(500, "unexpected_failure", "Database error deleting user");
  }
  return {};
}

async function adminList(url: URL): Promise<Response> {
  const page = Math.max(1, Number(url.searchParams.get("page") ?? "1") || 1);
  const perPage = Math.min(1000, Math.max(1, Number(url.searchParams.get("per_page") ?? "50") || 50));
  const total = (await admin.query("select count(*)::int as n from auth.users")).rows[0].n as number;
  const r = await admin.query(`select ${USER_COLUMNS} from auth.users order by created_at, id limit $1 offset $2`, [perPage, (page - 1) * perPage]);
  const last = Math.max(1, Math.ceil(total / perPage));
  const links = [`</admin/users?page=${last}&per_page=${perPage}>; rel="last"`];
  if (page < last) links.unshift(`</admin/users?page=${page + 1}&per_page=${perPage}>; rel="next"`);
  return ok({ users: r.rows.map(userJson), aud: "authenticated" }, { "x-total-count": String(total), link: links.join(", ") });
}

// ---------------------------------------------------------------------------------------------

export async function handleAuth(req: Request, url: URL, path: string): Promise<Response> {
  if (req.method === "OPTIONS") return new Response(null, { status: 204, headers: corsHeaders });
  try {
    const apikey = req.headers.get("apikey") ?? url.searchParams.get("apikey");
    if (!apikey) return json(401, { message: "No API key found in request", hint: "No `apikey` request header or url param was found." });
    if (!keyRole(apikey)) return json(401, { message: "Invalid API key", hint: "Double check your Supabase `anon` or `service_role` API key." });
    const m = req.method;
    if (path === "/health" && m === "GET") return ok({ version: "devstack", name: "GoTrue", description: "Zendrel local stack" });
    if (path === "/settings" && m === "GET") {
      return ok({ external: { email: true, phone: false }, disable_signup: true, mailer_autoconfirm: true, phone_autoconfirm: false, sms_provider: "" });
    }
    if (path === "/token" && m === "POST") {
      const grant = url.searchParams.get("grant_type");
      if (grant === "password") return ok(await passwordGrant(req));
      if (grant === "refresh_token") return ok(await refreshGrant(req));
      throw new OAuthError("unsupported_grant_type", "unsupported_grant_type");
    }
    if (path === "/user" && m === "GET") return ok(userJson((await requireUser(req)).user));
    if (path === "/user" && m === "PUT") return ok(await updateUser(req));
    if (path === "/logout" && m === "POST") return await logout(req, url);
    if (path === "/signup" && m === "POST") throw new AuthError(422, "signup_disabled", "Signups not allowed for this instance");
    if (path === "/admin/users" || path.startsWith("/admin/users/")) {
      await requireAdmin(req);
      const id = path.slice("/admin/users/".length);
      if (path === "/admin/users" && m === "GET") return await adminList(url);
      if (path === "/admin/users" && m === "POST") return ok(await adminCreate(req));
      if (id && m === "GET") {
        checkUserId(id);
        const u = await userById(admin, id);
        if (!u) throw new AuthError(404, "user_not_found", "User not found");
        return ok(userJson(u));
      }
      if (id && m === "PUT") return ok(await adminUpdate(req, id));
      if (id && m === "DELETE") return ok(await adminDelete(id));
    }
    throw new AuthError(404, "not_found", "Not found");
  } catch (e) {
    return errorResponse(req, e);
  }
}
