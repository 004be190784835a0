// /rest/v1: the part of PostgREST that the application and supabase-js use. Identifiers from the
// URL are looked up in the schema cache and quoted; values only ever travel as parameters.
import type pg from "pg";
import { asCaller, type Caller, CallerError, corsHeaders, empty, json, quoteIdent as q, resolveCaller } from "./common.ts";
import { cache, type Fn, type Table } from "./schema.ts";

export class PgrstError extends Error {
  constructor(
    public status: number,
    public code: string,
    message: string,
    public details: string | null = null,
    public hint: string | null = null,
  ) {
    super(message);
  }
  body() {
    return { code: this.code, details: this.details, hint: this.hint, message: this.message };
  }
}

const RESERVED = new Set(["select", "order", "limit", "offset", "on_conflict", "columns", "apikey"]);
const CASTS = new Set(["text", "int", "integer", "int4", "int8", "bigint", "numeric", "float8", "float4", "real",
  "double precision", "boolean", "bool", "date", "uuid", "json", "jsonb", "timestamptz", "timestamp"]);

// ---------------------------------------------------------------------------------------------
// Errors from PostgreSQL, with PostgREST's statuses.

function pgStatus(code: string, caller: Caller): number {
  if (code === "42501") return caller.jwt ? 403 : 401;
  if (code.startsWith("PT") && /^PT\d{3}$/.test(code)) return Number(code.slice(2));
  const exact: Record<string, number> = {
    "23503": 409, "23505": 409, "25006": 405, "42883": 404, "42P01": 404, "42P17": 500, "P0001": 400,
    "53400": 500, "57P01": 503, "21000": 400,
  };
  if (code in exact) return exact[code];
  const cls: Record<string, number> = {
    "08": 503, "09": 500, "0L": 403, "0P": 403, "25": 500, "28": 403, "2D": 500, "38": 500, "39": 500,
    "3B": 500, "40": 500, "53": 503, "54": 500, "55": 500, "57": 500, "58": 500, "F0": 500, "HV": 500,
    "P0": 500, "XX": 500,
  };
  return cls[code.slice(0, 2)] ?? 400;
}

export function restError(e: unknown, caller: Caller | null): Response {
  if (e instanceof PgrstError) return json(e.status, e.body());
  if (e instanceof CallerError) {
    if (e.kind === "no_apikey") {
      return json(401, { message: "No API key found in request", hint: "No `apikey` request header or url param was found." });
    }
    if (e.kind === "bad_apikey") {
      return json(401, { message: "Invalid API key", hint: "Double check your Supabase `anon` or `service_role` API key." });
    }
    if (e.kind === "expired_jwt") {
      return json(401, { code: "PGRST303", details: null, hint: null, message: "JWT expired" },
        { "www-authenticate": 'Bearer error="invalid_token", error_description="JWT expired"' });
    }
    return json(401, { code: "PGRST301", details: null, hint: null, message: e.message },
      { "www-authenticate": 'Bearer error="invalid_token"' });
  }
  const pe = e as { code?: string; message?: string; detail?: string; hint?: string };
  if (pe && typeof pe.code === "string") {
    const status = caller ? pgStatus(pe.code, caller) : 400;
    return json(status, { code: pe.code, details: pe.detail ?? null, hint: pe.hint ?? null, message: pe.message ?? "" });
  }
  console.error("rest: unexpected", e);
  return json(500, { code: "PGRST000", details: null, hint: null, message: String((e as Error)?.message ?? e) });
}

// ---------------------------------------------------------------------------------------------
// Parsing the query string.

type SelectItem =
  | { kind: "star" }
  | { kind: "col"; name: string; alias: string | null; cast: string | null }
  | { kind: "embed"; rel: string; alias: string | null; hint: string | null; inner: boolean; items: SelectItem[] };

function splitTop(s: string, sep = ","): string[] {
  const out: string[] = [];
  let depth = 0, quoted = false, cur = "";
  for (const ch of s) {
    if (ch === '"') quoted = !quoted;
    if (!quoted && ch === "(") depth++;
    if (!quoted && ch === ")") depth--;
    if (!quoted && depth === 0 && ch === sep) {
      out.push(cur);
      cur = "";
    } else cur += ch;
  }
  if (depth !== 0 || quoted) throw new PgrstError(400, "PGRST100", `"failed to parse select parameter (${s})"`);
  out.push(cur);
  return out;
}

function unquote(s: string): string {
  return s.length >= 2 && s.startsWith('"') && s.endsWith('"') ? s.slice(1, -1) : s;
}

export function parseSelect(s: string): SelectItem[] {
  const text = s.trim() === "" ? "*" : s;
  return splitTop(text).map((raw) => {
    const item = raw.trim();
    if (item === "*") return { kind: "star" } as SelectItem;
    const open = item.indexOf("(");
    if (open > 0 && item.endsWith(")")) {
      let head = item.slice(0, open);
      const inner = item.slice(open + 1, -1);
      let alias: string | null = null;
      const colon = head.indexOf(":");
      if (colon >= 0) {
        alias = head.slice(0, colon);
        head = head.slice(colon + 1);
      }
      const parts = head.split("!");
      const rel = unquote(parts[0]);
      let hint: string | null = null, innerJoin = false;
      for (const p of parts.slice(1)) {
        if (p === "inner") innerJoin = true;
        else if (p === "left") innerJoin = false;
        else hint = p;
      }
      return { kind: "embed", rel, alias, hint, inner: innerJoin, items: parseSelect(inner) } as SelectItem;
    }
    if (item.includes("->")) throw new PgrstError(400, "PGRST100", `"failed to parse select parameter (${s})"`, "JSON paths are not served by the local stack");
    let name = item, alias: string | null = null, cast: string | null = null;
    const castAt = name.indexOf("::");
    if (castAt >= 0) {
      cast = name.slice(castAt + 2).trim().toLowerCase();
      name = name.slice(0, castAt);
      if (!CASTS.has(cast)) throw new PgrstError(400, "PGRST100", `"failed to parse select parameter (${s})"`, `unsupported cast ${cast}`);
    }
    const colon = name.indexOf(":");
    if (colon >= 0) {
      alias = name.slice(0, colon);
      name = name.slice(colon + 1);
    }
    return { kind: "col", name: unquote(name.trim()), alias: alias ? unquote(alias) : null, cast } as SelectItem;
  });
}

function unknownColumn(table: Table, col: string): PgrstError {
  return new PgrstError(400, "42703", `column ${table.name}.${col} does not exist`);
}

function column(table: Table, name: string) {
  const c = table.columns.get(name);
  if (!c) throw unknownColumn(table, name);
  return c;
}

interface Rel {
  target: Table;
  toOne: boolean;
  pairs: [string, string][]; // [parent column, target column]
}

function findRelationship(parent: Table, rel: string, hint: string | null): Rel {
  const target = cache.tables.get(rel);
  const notFound = () =>
    new PgrstError(400, "PGRST200", `Could not find a relationship between '${parent.name}' and '${rel}' in the schema cache`,
      `Searched for a foreign key relationship between '${parent.name}' and '${rel}' in the schema 'public', but no matches were found.`);
  if (!target) throw notFound();
  const candidates: (Rel & { fk: string; cols: string[] })[] = [];
  for (const fk of cache.foreignKeys) {
    if (fk.table === parent.name && fk.refTable === target.name) {
      candidates.push({ target, toOne: true, pairs: fk.columns.map((c, i) => [c, fk.refColumns[i]]), fk: fk.name, cols: fk.columns });
    }
    if (fk.table === target.name && fk.refTable === parent.name && !(fk.table === fk.refTable && candidates.some((x) => x.fk === fk.name))) {
      candidates.push({ target, toOne: false, pairs: fk.refColumns.map((c, i) => [c, fk.columns[i]]), fk: fk.name, cols: fk.columns });
    }
  }
  const chosen = hint ? candidates.filter((c) => c.fk === hint || (c.cols.length === 1 && c.cols[0] === hint)) : candidates;
  if (chosen.length === 0) throw notFound();
  if (chosen.length > 1) {
    throw new PgrstError(300, "PGRST201", `Could not embed because more than one relationship was found for '${parent.name}' and '${rel}'`,
      null, `Try changing '${rel}' to one of the following: ${chosen.map((c) => `'${rel}!${c.fk}'`).join(", ")}. Find the desired relationship in the 'details' key.`);
  }
  return chosen[0];
}

class Params {
  values: unknown[] = [];
  add(v: unknown): string {
    this.values.push(v);
    return `$${this.values.length}`;
  }
}

let aliasCounter = 0;

/** The select list of `table` read through the SQL alias `src`. */
function selectList(table: Table, items: SelectItem[], src: string): string[] {
  const out: string[] = [];
  for (const it of items) {
    if (it.kind === "star") {
      for (const c of table.columnOrder) out.push(`${src}.${q(c)}`);
    } else if (it.kind === "col") {
      column(table, it.name);
      const expr = `${src}.${q(it.name)}` + (it.cast ? `::${it.cast}` : "");
      out.push(`${expr} as ${q(it.alias ?? it.name)}`);
    } else {
      const rel = findRelationship(table, it.rel, it.hint);
      const n = ++aliasCounter;
      const t = `_t${n}`, e = `_e${n}`;
      const inner = selectList(rel.target, it.items, t).join(", ");
      const join = rel.pairs.map(([pc, tc]) => `${t}.${q(tc)} = ${src}.${q(pc)}`).join(" and ");
      const from = `from public.${q(rel.target.name)} ${t} where ${join}`;
      const name = q(it.alias ?? it.rel);
      if (rel.toOne) out.push(`(select row_to_json(${e}) from (select ${inner} ${from} limit 1) ${e}) as ${name}`);
      else out.push(`coalesce((select json_agg(${e}) from (select ${inner} ${from}) ${e}), '[]'::json) as ${name}`);
    }
  }
  return out;
}

function innerJoins(table: Table, items: SelectItem[], src: string): string[] {
  const out: string[] = [];
  for (const it of items) {
    if (it.kind !== "embed" || !it.inner) continue;
    const rel = findRelationship(table, it.rel, it.hint);
    const t = `_i${++aliasCounter}`;
    const join = rel.pairs.map(([pc, tc]) => `${t}.${q(tc)} = ${src}.${q(pc)}`).join(" and ");
    out.push(`exists (select 1 from public.${q(rel.target.name)} ${t} where ${join})`);
  }
  return out;
}

function parseList(v: string): string[] {
  if (!v.startsWith("(") || !v.endsWith(")")) throw new PgrstError(400, "PGRST100", `"failed to parse filter (in.${v})"`);
  const inner = v.slice(1, -1);
  if (inner === "") return [];
  return splitTop(inner).map((x) => unquote(x.trim()));
}

function filterSql(table: Table, src: string, key: string, raw: string, params: Params): string {
  if (key === "or" || key === "and" || key.includes(".")) {
    throw new PgrstError(400, "PGRST100", `"failed to parse filter (${key}=${raw})"`, "this filter form is not served by the local stack");
  }
  const col = column(table, key);
  let negate = false;
  let rest = raw;
  if (rest.startsWith("not.")) {
    negate = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf(".");
  if (dot < 0) throw new PgrstError(400, "PGRST100", `"failed to parse filter (${raw})"`, "unexpected end of input");
  const op = rest.slice(0, dot);
  const value = rest.slice(dot + 1);
  const c = `${src}.${q(col.name)}`;
  let sql: string;
  switch (op) {
    case "eq": sql = `${c} = ${params.add(value)}`; break;
    case "neq": sql = `${c} <> ${params.add(value)}`; break;
    case "gt": sql = `${c} > ${params.add(value)}`; break;
    case "gte": sql = `${c} >= ${params.add(value)}`; break;
    case "lt": sql = `${c} < ${params.add(value)}`; break;
    case "lte": sql = `${c} <= ${params.add(value)}`; break;
    case "like": sql = `${c}::text like ${params.add(value.replace(/\*/g, "%"))}`; break;
    case "ilike": sql = `${c}::text ilike ${params.add(value.replace(/\*/g, "%"))}`; break;
    case "in": sql = `${c} = any(${params.add(parseList(value))}::${col.type}[])`; break;
    case "cs": sql = `${c} @> ${params.add(value)}`; break;
    case "cd": sql = `${c} <@ ${params.add(value)}`; break;
    case "is": {
      const v = value.toLowerCase();
      const map: Record<string, string> = { null: "null", not_null: "not null", true: "true", false: "false", unknown: "unknown" };
      if (!(v in map)) throw new PgrstError(400, "PGRST100", `"failed to parse filter (is.${value})"`, "unexpected value");
      sql = `${c} is ${map[v]}`;
      break;
    }
    default:
      throw new PgrstError(400, "PGRST100", `"failed to parse filter (${raw})"`, `unknown operator ${op}`);
  }
  return negate ? `not (${sql})` : sql;
}

function whereSql(table: Table, src: string, url: URL, params: Params, skip: Set<string> = RESERVED): string[] {
  const out: string[] = [];
  for (const [k, v] of url.searchParams) {
    if (skip.has(k)) continue;
    out.push(filterSql(table, src, k, v, params));
  }
  return out;
}

function orderSql(table: Table, src: string, url: URL): string {
  const o = url.searchParams.get("order");
  if (!o) return "";
  const parts = o.split(",").filter((x) => x !== "").map((term) => {
    const bits = term.split(".");
    let name = bits[0];
    if (name.includes("(")) throw new PgrstError(400, "PGRST100", `"failed to parse order (${o})"`, "ordering by embedded resources is not served by the local stack");
    name = unquote(name);
    column(table, name);
    let dir = "", nulls = "";
    for (const b of bits.slice(1)) {
      if (b === "asc" || b === "desc") dir = ` ${b}`;
      else if (b === "nullsfirst") nulls = " nulls first";
      else if (b === "nullslast") nulls = " nulls last";
      else throw new PgrstError(400, "PGRST100", `"failed to parse order (${o})"`, `unexpected "${b}"`);
    }
    return `${src}.${q(name)}${dir}${nulls}`;
  });
  return parts.length ? ` order by ${parts.join(", ")}` : "";
}

function nonNegative(v: string | null, what: string): number | null {
  if (v === null || v === "") return null;
  if (!/^\d+$/.test(v)) throw new PgrstError(400, "PGRST100", `"failed to parse ${what} parameter (${v})"`);
  return Number(v);
}

function rangeOf(req: Request, url: URL): { offset: number; limit: number | null } {
  let offset = nonNegative(url.searchParams.get("offset"), "offset") ?? 0;
  let limit = nonNegative(url.searchParams.get("limit"), "limit");
  const range = req.headers.get("range");
  if (range && (req.headers.get("range-unit") ?? "items") === "items") {
    const m = /^(?:items=)?(\d+)-(\d*)$/.exec(range.trim());
    if (m) {
      const from = Number(m[1]);
      offset += from;
      if (m[2] !== "") {
        const n = Number(m[2]) - from + 1;
        if (n < 0) {
          throw new PgrstError(416, "PGRST103", "Requested range not satisfiable", "The lower boundary must be lower than or equal to the upper boundary in the Range header.");
        }
        limit = limit === null ? n : Math.min(limit, n);
      }
    }
  }
  return { offset, limit };
}

interface Prefs {
  returnMode: "minimal" | "representation" | "headers-only";
  resolution: "merge-duplicates" | "ignore-duplicates" | null;
  count: boolean;
}

function prefs(req: Request): Prefs {
  const p: Prefs = { returnMode: "minimal", resolution: null, count: false };
  for (const part of (req.headers.get("prefer") ?? "").split(",")) {
    const [k, v] = part.trim().split("=").map((x) => x?.trim());
    if (k === "return" && (v === "minimal" || v === "representation" || v === "headers-only")) p.returnMode = v;
    if (k === "resolution" && (v === "merge-duplicates" || v === "ignore-duplicates")) p.resolution = v;
    if (k === "count" && v) p.count = true;
  }
  return p;
}

function wantsObject(req: Request): boolean {
  return (req.headers.get("accept") ?? "").includes("application/vnd.pgrst.object");
}

function singleCheck(n: number) {
  if (n !== 1) {
    throw new PgrstError(406, "PGRST116", "Cannot coerce the result to a single JSON object", `The result contains ${n} rows`);
  }
}

function unwrapSingle(body: string): string {
  const arr = JSON.parse(body);
  return JSON.stringify(arr[0]);
}

function tableOf(name: string): Table {
  const t = cache.tables.get(name);
  if (!t) {
    throw new PgrstError(404, "PGRST205", `Could not find the table 'public.${name}' in the schema cache`);
  }
  return t;
}

function contentRange(offset: number, n: number, total: number | null): string {
  const t = total === null ? "*" : String(total);
  return n === 0 ? `*/${t}` : `${offset}-${offset + n - 1}/${t}`;
}

// ---------------------------------------------------------------------------------------------
// Reads.

async function read(req: Request, url: URL, caller: Caller, table: Table): Promise<Response> {
  const items = parseSelect(url.searchParams.get("select") ?? "*");
  const params = new Params();
  const cols = selectList(table, items, "t0");
  const where = [...whereSql(table, "t0", url, params), ...innerJoins(table, items, "t0")];
  const whereText = where.length ? ` where ${where.join(" and ")}` : "";
  const order = orderSql(table, "t0", url);
  const { offset, limit } = rangeOf(req, url);
  const p = prefs(req);
  const page = `${limit !== null ? ` limit ${limit}` : ""}${offset ? ` offset ${offset}` : ""}`;
  const sql = `select coalesce(json_agg(_r), '[]'::json)::text as body, count(*)::int as n from (select ${cols.join(", ")} from public.${q(table.name)} t0${whereText}${order}${page}) _r`;
  const head = req.method === "HEAD";
  const { body, n, total } = await asCaller(caller, true, async (c) => {
    const r = await c.query(sql, params.values);
    let total: number | null = null;
    if (p.count) {
      const cr = await c.query(`select count(*)::int as n from public.${q(table.name)} t0${whereText}`, params.values);
      total = cr.rows[0].n;
    }
    return { body: r.rows[0].body as string, n: r.rows[0].n as number, total };
  });
  const headers = { "content-range": contentRange(offset, n, total) };
  if (wantsObject(req)) {
    singleCheck(n);
    return new Response(head ? null : unwrapSingle(body), {
      status: 200, headers: { "content-type": "application/vnd.pgrst.object+json; charset=utf-8", ...corsHeaders, ...headers },
    });
  }
  const partial = total !== null && n < total;
  return new Response(head ? null : body, {
    status: partial ? 206 : 200, headers: { "content-type": "application/json; charset=utf-8", ...corsHeaders, ...headers },
  });
}

// ---------------------------------------------------------------------------------------------
// Writes.

async function bodyJson(req: Request): Promise<unknown> {
  const text = await req.text();
  if (text.trim() === "") return null;
  try {
    return JSON.parse(text);
  } catch (e) {
    throw new PgrstError(400, "PGRST102", "Empty or invalid json", (e as Error).message);
  }
}

function payloadColumns(table: Table, rows: Record<string, unknown>[], url: URL): string[] {
  const listed = url.searchParams.get("columns");
  const names = listed !== null
    ? listed.split(",").map((x) => unquote(x.trim())).filter((x) => x)
    : [...new Set(rows.flatMap((r) => Object.keys(r)))];
  for (const n of names) {
    if (!table.columns.has(n)) {
      throw new PgrstError(400, "PGRST204", `Could not find the '${n}' column of '${table.name}' in the schema cache`);
    }
  }
  return names;
}

function asRows(body: unknown): Record<string, unknown>[] {
  if (Array.isArray(body) && body.every((x) => x && typeof x === "object" && !Array.isArray(x))) {
    return body as Record<string, unknown>[];
  }
  if (body && typeof body === "object" && !Array.isArray(body)) return [body as Record<string, unknown>];
  throw new PgrstError(400, "PGRST102", "Empty or invalid json", "The body must be a JSON object or an array of objects");
}

async function writeResult(
  req: Request, url: URL, caller: Caller, table: Table, writeSql: string, params: Params, status: number,
  returning = "*",
): Promise<Response> {
  const p = prefs(req);
  const items = parseSelect(url.searchParams.get("select") ?? "*");
  const single = wantsObject(req);
  if (p.returnMode !== "representation") {
    const n = await asCaller(caller, false, async (c) => {
      const r = await c.query(writeSql, params.values);
      if (single) singleCheck(r.rowCount ?? 0);
      return r.rowCount ?? 0;
    });
    const h = { "content-range": `*/${p.count ? n : "*"}` };
    return empty(status === 201 ? 201 : 204, h);
  }
  const cols = selectList(table, items, "t0");
  const sql = `with pgrst_source as (${writeSql} returning ${returning}) ` +
    `select coalesce(json_agg(_r), '[]'::json)::text as body, count(*)::int as n from (select ${cols.join(", ")} from pgrst_source t0) _r`;
  const { body, n } = await asCaller(caller, false, async (c) => {
    const r = await c.query(sql, params.values);
    const n = r.rows[0].n as number;
    if (single) singleCheck(n);
    return { body: r.rows[0].body as string, n };
  });
  const headers = { "content-range": `*/${p.count ? n : "*"}`, ...corsHeaders };
  if (single) {
    return new Response(unwrapSingle(body), {
      status: status === 201 ? 201 : 200, headers: { "content-type": "application/vnd.pgrst.object+json; charset=utf-8", ...headers },
    });
  }
  return new Response(body, { status: status === 201 ? 201 : 200, headers: { "content-type": "application/json; charset=utf-8", ...headers } });
}

async function insert(req: Request, url: URL, caller: Caller, table: Table): Promise<Response> {
  const rows = asRows(await bodyJson(req));
  const cols = payloadColumns(table, rows, url);
  const p = prefs(req);
  const params = new Params();
  const t = `public.${q(table.name)}`;
  let sql: string;
  if (cols.length === 0) {
    sql = `insert into ${t} default values`;
  } else {
    const list = cols.map(q).join(", ");
    sql = `insert into ${t} (${list}) select ${list} from json_populate_recordset(null::${t}, ${params.add(JSON.stringify(rows))}::json) _`;
  }
  const onConflict = url.searchParams.get("on_conflict");
  if (p.resolution || onConflict) {
    const target = onConflict ? onConflict.split(",").map((x) => unquote(x.trim())) : table.primaryKey;
    target.forEach((c) => column(table, c));
    if (target.length === 0) throw new PgrstError(400, "PGRST100", "on_conflict needs a column list");
    if (p.resolution === "ignore-duplicates") {
      sql += ` on conflict (${target.map(q).join(", ")}) do nothing`;
    } else if (p.resolution === "merge-duplicates") {
      const set = cols.filter((c) => !target.includes(c)).map((c) => `${q(c)} = excluded.${q(c)}`);
      sql += set.length
        ? ` on conflict (${target.map(q).join(", ")}) do update set ${set.join(", ")}`
        : ` on conflict (${target.map(q).join(", ")}) do nothing`;
    }
  }
  return await writeResult(req, url, caller, table, sql, params, 201);
}

async function update(req: Request, url: URL, caller: Caller, table: Table): Promise<Response> {
  const body = await bodyJson(req);
  if (!body || typeof body !== "object" || Array.isArray(body)) {
    throw new PgrstError(400, "PGRST102", "Empty or invalid json", "The body of an update must be a JSON object");
  }
  const cols = payloadColumns(table, [body as Record<string, unknown>], url);
  const params = new Params();
  const t = `public.${q(table.name)}`;
  if (cols.length === 0) {
    // Nothing to change: PostgREST answers without touching any row.
    return prefs(req).returnMode === "representation" ? json(200, []) : empty(204);
  }
  const src = params.add(JSON.stringify(body));
  const where = whereSql(table, "t0", url, params);
  const set = cols.map((c) => `${q(c)} = _src.${q(c)}`).join(", ");
  const sql = `update ${t} t0 set ${set} from (select * from json_populate_record(null::${t}, ${src}::json)) _src` +
    (where.length ? ` where ${where.join(" and ")}` : "");
  return await writeResult(req, url, caller, table, sql, params, 200, "t0.*");
}

async function remove(req: Request, url: URL, caller: Caller, table: Table): Promise<Response> {
  const params = new Params();
  const where = whereSql(table, "t0", url, params);
  const sql = `delete from public.${q(table.name)} t0` + (where.length ? ` where ${where.join(" and ")}` : "");
  return await writeResult(req, url, caller, table, sql, params, 200, "t0.*");
}

// ---------------------------------------------------------------------------------------------
// RPC.

function chooseFunction(name: string, keys: string[]): Fn {
  const candidates = cache.functions.get(name) ?? [];
  const sorted = [...keys].sort();
  for (const fn of candidates) {
    const names = new Set(fn.args.map((a) => a.name));
    if (!keys.every((k) => names.has(k))) continue;
    if (!fn.args.every((a) => a.hasDefault || keys.includes(a.name))) continue;
    return fn;
  }
  throw new PgrstError(404, "PGRST202", `Could not find the function public.${name}(${sorted.join(", ")}) in the schema cache`,
    `Searched for the function public.${name} with parameters ${sorted.length ? sorted.join(", ") : "without parameters"} or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.`);
}

async function rpc(req: Request, url: URL, caller: Caller, name: string): Promise<Response> {
  let args: Record<string, unknown> = {};
  if (req.method === "GET" || req.method === "HEAD") {
    for (const [k, v] of url.searchParams) if (!RESERVED.has(k)) args[k] = v;
  } else {
    const body = await bodyJson(req);
    if (body !== null) {
      if (typeof body !== "object" || Array.isArray(body)) throw new PgrstError(400, "PGRST102", "Empty or invalid json", "RPC arguments must be a JSON object");
      args = body as Record<string, unknown>;
    }
  }
  const keys = Object.keys(args);
  const fn = chooseFunction(name, keys);
  const readOnly = req.method === "GET" || req.method === "HEAD";
  const params = new Params();
  let argsFrom = "";
  let named = "";
  if (keys.length > 0) {
    const defs = keys.map((k) => `${q(k)} ${fn.args.find((a) => a.name === k)!.type}`).join(", ");
    named = keys.map((k) => `${q(k)} := _a.${q(k)}`).join(", ");
    argsFrom = `json_to_record(${params.add(JSON.stringify(args))}::json) as _a(${defs})`;
  }
  const fnExpr = `public.${q(fn.name)}(${named})`;
  const fromFn = argsFrom ? `from ${argsFrom} cross join lateral ${fnExpr} _f` : `from ${fnExpr} _f`;
  const fromArgs = argsFrom ? ` from ${argsFrom}` : "";
  const single = wantsObject(req);
  let sql: string;
  let shape: "void" | "set" | "object" | "scalar";
  if (fn.returnsVoid) {
    sql = `select ${fnExpr}${fromArgs}`;
    shape = "void";
  } else if (fn.returnsSet) {
    sql = `select coalesce(json_agg(_f), '[]'::json)::text as body, count(*)::int as n ${fromFn}`;
    shape = "set";
  } else if (fn.returnsComposite) {
    sql = `select row_to_json(_f)::text as body ${fromFn}`;
    shape = "object";
  } else {
    sql = `select to_json(${fnExpr})::text as body${fromArgs}`;
    shape = "scalar";
  }
  const result = await asCaller(caller, readOnly, async (c: pg.PoolClient) => {
    const r = await c.query(sql, params.values);
    if (shape === "set" && single) singleCheck(r.rows[0].n);
    return r.rows[0] ?? { body: "null" };
  });
  if (shape === "void") return empty(204);
  const body = shape === "set" && single ? unwrapSingle(result.body) : (result.body ?? "null");
  return new Response(req.method === "HEAD" ? null : body, {
    status: 200,
    headers: { "content-type": single ? "application/vnd.pgrst.object+json; charset=utf-8" : "application/json; charset=utf-8", ...corsHeaders },
  });
}

// ---------------------------------------------------------------------------------------------

export async function handleRest(req: Request, url: URL, path: string): Promise<Response> {
  if (req.method === "OPTIONS") return empty(200);
  let caller: Caller | null = null;
  try {
    caller = await resolveCaller(req, url);
    const segs = path.split("/").filter((s) => s !== "").map(decodeURIComponent);
    if (segs.length === 0) return json(200, { swagger: "2.0", info: { title: "Zendrel local stack" } });
    if (segs[0] === "rpc" && segs.length === 2) {
      if (!["GET", "HEAD", "POST"].includes(req.method)) throw new PgrstError(405, "PGRST117", `Unsupported HTTP method: ${req.method}`);
      return await rpc(req, url, caller, segs[1]);
    }
    if (segs.length !== 1) throw new PgrstError(404, "PGRST125", `Invalid path specified in request URL`);
    const table = tableOf(segs[0]);
    switch (req.method) {
      case "GET":
      case "HEAD":
        return await read(req, url, caller, table);
      case "POST":
        return await insert(req, url, caller, table);
      case "PATCH":
        return await update(req, url, caller, table);
      case "DELETE":
        return await remove(req, url, caller, table);
      case "PUT":
        // PUT is an upsert of one row addressed by its primary key.
        return await insert(new Request(req, { headers: withPrefer(req, "resolution=merge-duplicates") }), url, caller, table);
      default:
        throw new PgrstError(405, "PGRST117", `Unsupported HTTP method: ${req.method}`);
    }
  } catch (e) {
    return restError(e, caller);
  }
}

function withPrefer(req: Request, extra: string): Headers {
  const h = new Headers(req.headers);
  h.set("prefer", [h.get("prefer"), extra].filter(Boolean).join(","));
  return h;
}
