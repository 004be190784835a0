// /realtime/v1/websocket: the Phoenix channel protocol of the hosted realtime service, limited to
// postgres_changes. Changes come from the capture trigger (devstack/sql/stack.sql) through NOTIFY;
// each goes only to subscribers whose role may select the row and whose filter it passes.
import pg from "pg";
import { admin, asCaller, type Caller, CallerError, config, json, keyRole, quoteIdent as q, verifyJwt } from "./common.ts";
import { cache } from "./schema.ts";

interface Binding {
  id: number;
  event: string;
  schema: string;
  table?: string;
  filter?: { column: string; op: string; values: string[] };
}

interface Channel {
  topic: string;
  joinRef: string | null;
  bindings: Binding[];
  caller: Caller;
}

interface Socket {
  ws: WebSocket;
  vsn2: boolean;
  keyRole: "anon" | "service_role";
  channels: Map<string, Channel>;
}

const sockets = new Set<Socket>();

function send(s: Socket, joinRef: string | null, ref: string | null, topic: string, event: string, payload: unknown) {
  if (s.ws.readyState !== WebSocket.OPEN) return;
  const frame = s.vsn2 ? [joinRef, ref, topic, event, payload] : { join_ref: joinRef, ref, topic, event, payload };
  try {
    s.ws.send(JSON.stringify(frame));
  } catch { /* closing */ }
}

function reply(s: Socket, joinRef: string | null, ref: string | null, topic: string, status: "ok" | "error", response: unknown) {
  send(s, joinRef, ref, topic, "phx_reply", { status, response });
}

function bindingId(params: unknown, taken: Set<number>): number {
  const text = JSON.stringify(params);
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  let id = (h >>> 0) % 134217728;
  while (taken.has(id)) id = (id + 1) % 134217728;
  taken.add(id);
  return id;
}

class JoinError extends Error {}

function parseFilter(table: string | undefined, filter: string): Binding["filter"] {
  const m = /^([^=]+)=(eq|neq|lt|lte|gt|gte|in)\.(.*)$/s.exec(filter);
  if (!m || !table) throw new JoinError(`Error parsing \`filter\` params: ${filter}`);
  const t = cache.tables.get(table);
  if (!t?.columns.has(m[1])) throw new JoinError(`Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given connect parameters: [filter: ${filter}]`);
  const values = m[2] === "in"
    ? m[3].replace(/^\(|\)$/g, "").split(",").map((v) => v.trim().replace(/^"|"$/g, ""))
    : [m[3]];
  return { column: m[1], op: m[2], values };
}

async function callerFor(s: Socket, token: unknown): Promise<Caller> {
  if (typeof token !== "string" || token === "" || keyRole(token)) {
    return { role: s.keyRole, claims: { role: s.keyRole }, jwt: false };
  }
  try {
    const claims = await verifyJwt(token);
    const role = claims.role;
    if (role !== "anon" && role !== "authenticated" && role !== "service_role") throw new JoinError("Invalid JWT role");
    if (typeof claims.exp !== "number") throw new JoinError("Fields `role` and `exp` are required in JWT");
    return { role, claims, jwt: true };
  } catch (e) {
    if (e instanceof JoinError) throw e;
    if (e instanceof CallerError && e.kind === "expired_jwt") throw new JoinError("Token has expired");
    throw new JoinError("Invalid token");
  }
}

/** The parts of a client frame's payload that joins and token updates read. */
interface ClientPayload {
  access_token?: unknown;
  user_token?: unknown;
  config?: { postgres_changes?: unknown };
}

async function join(s: Socket, joinRef: string | null, ref: string | null, topic: string, payload: ClientPayload | null) {
  try {
    const caller = await callerFor(s, payload?.access_token ?? payload?.user_token);
    const changes = payload?.config?.postgres_changes;
    const requested: Record<string, unknown>[] = Array.isArray(changes) ? changes : [];
    const taken = new Set<number>();
    const bindings: Binding[] = [];
    const response: Record<string, unknown>[] = [];
    for (const pc of requested) {
      const event = String(pc.event ?? "*");
      if (!["*", "INSERT", "UPDATE", "DELETE"].includes(event.toUpperCase())) throw new JoinError(`Invalid event: ${event}`);
      const schema = String(pc.schema ?? "public");
      const table = pc.table === undefined || pc.table === null || pc.table === "*" ? undefined : String(pc.table);
      if (schema !== "public" && schema !== "*") throw new JoinError(`Unable to subscribe to changes in schema ${schema}`);
      if (table && !cache.tables.has(table)) {
        throw new JoinError(`Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given connect parameters: [schema: ${schema}, table: ${table}]`);
      }
      const filter = typeof pc.filter === "string" && pc.filter !== "" ? parseFilter(table, pc.filter) : undefined;
      const id = bindingId(pc, taken);
      bindings.push({ id, event: event.toUpperCase(), schema, table, filter });
      response.push({ ...pc, id });
    }
    s.channels.set(topic, { topic, joinRef, bindings, caller });
    reply(s, joinRef, ref, topic, "ok", { postgres_changes: response });
    if (bindings.length) {
      send(s, joinRef, null, topic, "system", {
        extension: "postgres_changes", status: "ok", message: "Subscribed to PostgreSQL", channel: topic.replace(/^realtime:/, ""),
      });
    }
  } catch (e) {
    reply(s, joinRef, ref, topic, "error", { reason: e instanceof JoinError ? e.message : "Unable to join" });
  }
}

async function onMessage(s: Socket, raw: string) {
  let joinRef: string | null, ref: string | null, topic: string, event: string, payload: ClientPayload | null;
  try {
    const m = JSON.parse(raw);
    if (Array.isArray(m)) [joinRef, ref, topic, event, payload] = m;
    else ({ join_ref: joinRef = null, ref = null, topic, event, payload } = m);
  } catch {
    return;
  }
  if (topic === "phoenix" && event === "heartbeat") return reply(s, joinRef, ref, topic, "ok", {});
  if (event === "phx_join") return await join(s, joinRef, ref, topic, payload);
  const channel = s.channels.get(topic);
  if (event === "phx_leave") {
    s.channels.delete(topic);
    reply(s, joinRef, ref, topic, "ok", {});
    send(s, joinRef, ref, topic, "phx_close", {});
    return;
  }
  if (event === "access_token" && channel) {
    try {
      channel.caller = await callerFor(s, payload?.access_token);
    } catch (e) {
      s.channels.delete(topic);
      send(s, channel.joinRef, null, topic, "system", {
        extension: "system", status: "error", message: e instanceof Error ? e.message : "Invalid token", channel: topic.replace(/^realtime:/, ""),
      });
      send(s, channel.joinRef, null, topic, "phx_close", {});
    }
    return;
  }
  if (ref !== null && ref !== undefined) reply(s, joinRef, ref, topic, "ok", {});
}

export function handleRealtime(req: Request, url: URL): Response {
  if ((req.headers.get("upgrade") ?? "").toLowerCase() !== "websocket") {
    return json(400, { message: "expected a WebSocket upgrade" });
  }
  const apikey = url.searchParams.get("apikey") ?? req.headers.get("apikey");
  const role = keyRole(apikey);
  if (!apikey) return json(401, { message: "No API key found in request" });
  if (role !== "anon" && role !== "service_role") return json(401, { message: "Invalid API key" });
  const { socket, response } = Deno.upgradeWebSocket(req);
  const s: Socket = { ws: socket, vsn2: (url.searchParams.get("vsn") ?? "1.0.0").startsWith("2"), keyRole: role, channels: new Map() };
  socket.onopen = () => sockets.add(s);
  socket.onclose = () => sockets.delete(s);
  socket.onerror = () => sockets.delete(s);
  let queue = Promise.resolve();
  socket.onmessage = (ev) => {
    if (typeof ev.data !== "string") return;
    queue = queue.then(() => onMessage(s, ev.data)).catch(() => {});
  };
  return response;
}

// ---------------------------------------------------------------------------------------------

function text(v: unknown): string {
  return v === null || v === undefined ? "" : typeof v === "object" ? JSON.stringify(v) : String(v);
}

function passes(filter: Binding["filter"], record: Record<string, unknown> | null): boolean {
  if (!filter) return true;
  if (!record || !(filter.column in record)) return false;
  const v = record[filter.column];
  const s = text(v);
  const [want] = filter.values;
  const num = (x: string) => (x.trim() !== "" && Number.isFinite(Number(x)) ? Number(x) : null);
  const cmp = () => {
    const a = num(s), b = num(want);
    return a !== null && b !== null ? a - b : s < want ? -1 : s > want ? 1 : 0;
  };
  switch (filter.op) {
    case "eq": return v !== null && s === want;
    case "neq": return v !== null && s !== want;
    case "lt": return v !== null && cmp() < 0;
    case "lte": return v !== null && cmp() <= 0;
    case "gt": return v !== null && cmp() > 0;
    case "gte": return v !== null && cmp() >= 0;
    case "in": return v !== null && filter.values.includes(s);
  }
  return false;
}

// Whether the caller's role may select the row as it was in the change. The table may hold
// another version by now (a row inserted for one crew and moved to another at once), so the
// table's select policies are evaluated against the captured row, combined as PostgreSQL combines
// them: at least one permissive policy and every restrictive one.
async function visible(caller: Caller, table: string, record: Record<string, unknown>): Promise<boolean> {
  try {
    return await asCaller(caller, true, async (c) => {
      const rules = await c.query(
        `select c.relrowsecurity as rls,
                has_table_privilege(current_user, c.oid, 'SELECT') as granted,
                (select r.rolbypassrls from pg_roles r where r.rolname = current_user) as bypass,
                coalesce(array_agg(coalesce(pg_get_expr(p.polqual, p.polrelid), 'true'))
                           filter (where p.polpermissive), '{}') as permissive,
                coalesce(array_agg(coalesce(pg_get_expr(p.polqual, p.polrelid), 'true'))
                           filter (where not p.polpermissive), '{}') as restrictive
           from pg_class c
           left join pg_policy p on p.polrelid = c.oid and p.polcmd in ('r', '*')
                and (p.polroles = '{0}' or exists (select 1 from unnest(p.polroles) member_of
                                                    where pg_has_role(current_user, member_of, 'MEMBER')))
          where c.oid = $1::regclass
          group by c.oid, c.relrowsecurity`,
        [`public.${q(table)}`],
      );
      const r = rules.rows[0];
      if (!r?.granted) return false;
      if (!r.rls || r.bypass) return true;
      if (r.permissive.length === 0) return false;
      const condition = [`(${r.permissive.map((e: string) => `(${e})`).join(" or ")})`,
        ...r.restrictive.map((e: string) => `(${e})`)].join(" and ");
      // Aliased as the table itself, so that the policies' column references resolve to the row.
      const check = await c.query(
        `select exists (select 1 from jsonb_populate_record(null::public.${q(table)}, $1) as ${q(table)}
                         where ${condition}) as visible`,
        [record],
      );
      return check.rows[0]?.visible === true;
    });
  } catch {
    return false;
  }
}

async function dispatch(changeId: number) {
  const r = await admin.query(
    `delete from devstack.realtime_changes where id = $1
     returning schema_name, table_name, type, record, old_record,
       to_char(commit_timestamp at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"') as commit_timestamp`,
    [changeId],
  );
  const ch = r.rows[0];
  if (!ch || sockets.size === 0) return;
  const table = cache.tables.get(ch.table_name);
  if (!table || ch.schema_name !== "public") return;
  const keep = (rec: Record<string, unknown> | null) => {
    if (!rec || table.replicaFull) return rec;
    return Object.fromEntries(table.primaryKey.map((k) => [k, rec[k]]));
  };
  const data: Record<string, unknown> = {
    schema: ch.schema_name,
    table: ch.table_name,
    commit_timestamp: ch.commit_timestamp,
    type: ch.type,
    columns: table.columnOrder.map((n) => ({ name: n, type: table.columns.get(n)!.udt })),
    errors: null,
  };
  if (ch.type !== "DELETE") data.record = ch.record;
  if (ch.type !== "INSERT") data.old_record = keep(ch.old_record);
  for (const s of sockets) {
    for (const channel of s.channels.values()) {
      const ids = channel.bindings.filter((b) =>
        (b.schema === "*" || b.schema === ch.schema_name) &&
        (!b.table || b.table === ch.table_name) &&
        (b.event === "*" || b.event === ch.type) &&
        (ch.type === "DELETE" || passes(b.filter, ch.record))
      ).map((b) => b.id);
      if (ids.length === 0) continue;
      let payload = data;
      if (ch.type !== "DELETE") {
        if (!(await visible(channel.caller, table.name, ch.record))) continue;
        // An update's old values go only to those who could see the row before it too.
        if (ch.type === "UPDATE" && table.replicaFull && !(await visible(channel.caller, table.name, ch.old_record))) {
          payload = { ...data, old_record: Object.fromEntries(table.primaryKey.map((k) => [k, ch.old_record[k]])) };
        }
      }
      send(s, null, null, channel.topic, "postgres_changes", { ids, data: payload });
    }
  }
}

export async function startRealtimeFeed(): Promise<pg.Client> {
  const listener = new pg.Client({ host: config.pgSocket, port: config.pgPort, user: "postgres", database: "postgres" });
  await listener.connect();
  let queue = Promise.resolve();
  listener.on("notification", (n: { channel: string; payload?: string }) => {
    if (n.channel !== "devstack_realtime" || !n.payload) return;
    const id = Number(n.payload);
    queue = queue.then(() => dispatch(id)).catch((e) => console.error("realtime: dispatch", e));
  });
  listener.on("error", (e: Error) => console.error("realtime: listener", e));
  await listener.query("listen devstack_realtime");
  return listener;
}
