// Configuration, database pools, keys and JWTs shared by every service of the gateway.
import pg from "pg";
import * as jose from "jose";

function required(name: string): string {
  const v = Deno.env.get(name);
  if (!v) throw new Error(`${name} is not set`);
  return v;
}

export const config = {
  port: Number(Deno.env.get("DEVSTACK_PORT") ?? "0"),
  stateDir: required("DEVSTACK_STATE_DIR"),
  pgSocket: required("DEVSTACK_PG_SOCKET"),
  pgPort: Number(required("DEVSTACK_PG_PORT")),
  tlsCert: required("DEVSTACK_TLS_CERT"),
  tlsKey: required("DEVSTACK_TLS_KEY"),
  caFile: required("DEVSTACK_CA_FILE"),
  publishableKey: required("DEVSTACK_PUBLISHABLE_KEY"),
  secretKey: required("DEVSTACK_SECRET_KEY"),
  jwtSecret: new TextEncoder().encode(required("DEVSTACK_JWT_SECRET")),
  controlSecret: required("DEVSTACK_CONTROL_SECRET"),
  accessTokenTtl: Number(Deno.env.get("DEVSTACK_ACCESS_TOKEN_TTL") ?? "3600"),
  functionsDir: Deno.env.get("DEVSTACK_FUNCTIONS_DIR") ?? "",
  loginEmailDomain: Deno.env.get("ZENDREL_LOGIN_EMAIL_DOMAIN") ?? "zendrel.local",
  publicUrl: "", // set once the TLS port is known
};

// Dates and numbers come back as JSON text from the queries; keep the driver from reshaping them.
pg.types.setTypeParser(1114, (v: string) => v);
pg.types.setTypeParser(1184, (v: string) => v);
pg.types.setTypeParser(1082, (v: string) => v);
pg.types.setTypeParser(20, (v: string) => v);

/** The cluster's superuser: auth bookkeeping, catalog reads, realtime feed. */
export const admin = new pg.Pool({
  host: config.pgSocket, port: config.pgPort, user: "postgres", database: "postgres", max: 8,
});
/** PostgREST's login: it only switches into anon, authenticated or service_role. */
export const api = new pg.Pool({
  host: config.pgSocket, port: config.pgPort, user: "authenticator", database: "postgres", max: 20,
});
admin.on("error", () => {});
api.on("error", () => {});

export type ApiRole = "anon" | "authenticated" | "service_role";

export interface Caller {
  role: ApiRole;
  claims: Record<string, unknown>;
  /** true when the request carried a user (or service) JWT rather than only a key */
  jwt: boolean;
}

export class CallerError extends Error {
  constructor(public kind: "no_apikey" | "bad_apikey" | "bad_jwt" | "expired_jwt", message: string) {
    super(message);
  }
}

export function constantTimeEqual(a: string, b: string): boolean {
  const x = new TextEncoder().encode(a);
  const y = new TextEncoder().encode(b);
  if (x.length !== y.length) return false;
  let diff = 0;
  for (let i = 0; i < x.length; i++) diff |= x[i] ^ y[i];
  return diff === 0;
}

export function bearer(req: Request): string | null {
  const h = req.headers.get("authorization");
  if (!h) return null;
  const m = /^bearer\s+(.+)$/i.exec(h.trim());
  return m ? m[1].trim() : null;
}

export function keyRole(key: string | null): ApiRole | null {
  if (!key) return null;
  if (constantTimeEqual(key, config.publishableKey)) return "anon";
  if (constantTimeEqual(key, config.secretKey)) return "service_role";
  return null;
}

export async function verifyJwt(token: string): Promise<Record<string, unknown>> {
  try {
    const { payload } = await jose.jwtVerify(token, config.jwtSecret, { algorithms: ["HS256"] });
    return payload as Record<string, unknown>;
  } catch (e) {
    if ((e as { code?: string }).code === "ERR_JWT_EXPIRED") throw new CallerError("expired_jwt", "JWT expired");
    throw new CallerError("bad_jwt", (e as Error).message);
  }
}

export async function signJwt(claims: Record<string, unknown>, ttlSeconds: number): Promise<string> {
  const now = Math.floor(Date.now() / 1000);
  return await new jose.SignJWT({ ...claims, iat: now, exp: now + ttlSeconds })
    .setProtectedHeader({ alg: "HS256", typ: "JWT" })
    .sign(config.jwtSecret);
}

/**
 * Who is calling, as the hosted gateway decides it: the apikey header (or query parameter) must be one
 * of the project's keys; Authorization may repeat that key or carry a JWT, whose claims then decide.
 */
export async function resolveCaller(req: Request, url: URL): Promise<Caller> {
  const apikey = req.headers.get("apikey") ?? url.searchParams.get("apikey");
  if (!apikey) throw new CallerError("no_apikey", "No API key found in request");
  const keyR = keyRole(apikey);
  if (!keyR) throw new CallerError("bad_apikey", "Invalid API key");
  const token = bearer(req);
  if (!token || token === apikey) return { role: keyR, claims: { role: keyR }, jwt: false };
  if (token.startsWith("sb_")) throw new CallerError("bad_apikey", "Invalid API key");
  const claims = await verifyJwt(token);
  const role = claims.role;
  if (role !== "anon" && role !== "authenticated" && role !== "service_role") {
    throw new CallerError("bad_jwt", "JWT role is not permitted");
  }
  return { role, claims, jwt: true };
}

export const corsHeaders: Record<string, string> = {
  "access-control-allow-origin": "*",
  "access-control-allow-methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD",
  "access-control-allow-headers":
    "authorization, x-client-info, apikey, content-type, prefer, range, range-unit, accept-profile, content-profile, x-upsert, x-supabase-api-version, cache-control, x-metadata",
  "access-control-expose-headers": "content-range, x-total-count, x-supabase-api-version, x-sb-error-code",
};

export function json(status: number, body: unknown, headers: Record<string, string> = {}): Response {
  return new Response(body === undefined ? null : JSON.stringify(body), {
    status,
    headers: { "content-type": "application/json; charset=utf-8", ...corsHeaders, ...headers },
  });
}

export function empty(status: number, headers: Record<string, string> = {}): Response {
  return new Response(null, { status, headers: { ...corsHeaders, ...headers } });
}

/** Runs fn in one transaction as the caller's API role with its claims, as PostgREST does. */
export async function asCaller<T>(
  caller: Caller,
  readOnly: boolean,
  fn: (c: pg.PoolClient) => Promise<T>,
): Promise<T> {
  const client = await api.connect();
  try {
    await client.query(readOnly ? "begin read only" : "begin");
    await client.query(`set local role ${caller.role === "anon" ? "anon" : caller.role === "service_role" ? "service_role" : "authenticated"}`);
    await client.query("select set_config('request.jwt.claims', $1, true)", [JSON.stringify(caller.claims)]);
    const out = await fn(client);
    await client.query("commit");
    return out;
  } catch (e) {
    await client.query("rollback").catch(() => {});
    throw e;
  } finally {
    client.release();
  }
}

export function quoteIdent(name: string): string {
  return `"${name.replace(/"/g, '""')}"`;
}
