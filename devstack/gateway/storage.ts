// /storage/v1: objects in private buckets, row-level security on storage.objects deciding who may
// write and read, and signed URLs that serve the bytes without a session.
import { createHash } from "node:crypto";
import type pg from "pg";
import { admin, asCaller, type Caller, CallerError, corsHeaders, json, resolveCaller, signJwt, verifyJwt } from "./common.ts";

class StorageError extends Error {
  constructor(public statusCode: string, public code: string, public error: string, message: string) {
    super(message);
  }
}

function storageErrorResponse(e: unknown): Response {
  if (e instanceof CallerError) {
    if (e.kind === "no_apikey") return json(401, { message: "No API key found in request", hint: "No `apikey` request header or url param was found." });
    if (e.kind === "bad_apikey") return json(401, { message: "Invalid API key", hint: "Double check your Supabase `anon` or `service_role` API key." });
    e = new StorageError("400", "InvalidJWT", "Unauthorized", e.kind === "expired_jwt" ? "jwt expired" : "invalid signature");
  }
  const pe = e as { code?: string; message?: string };
  if (!(e instanceof StorageError) && typeof pe?.code === "string") {
    if (pe.code === "42501") e = new StorageError("403", "AccessDenied", "Unauthorized", "new row violates row-level security policy");
    else if (pe.code === "23505") e = new StorageError("409", "Duplicate", "Duplicate", "The resource already exists");
    else e = new StorageError("500", "DatabaseError", "internal", pe.message ?? "database error");
  }
  if (!(e instanceof StorageError)) {
    console.error("storage: unexpected", e);
    e = new StorageError("500", "InternalError", "internal", "Internal Server Error");
  }
  const se = e as StorageError;
  const status = se.statusCode === "500" ? 500 : se.statusCode === "429" ? 429 : 400;
  return json(status, { statusCode: se.statusCode, code: se.code, error: se.error, message: se.message });
}

const noSuchKey = () => new StorageError("404", "NoSuchKey", "not_found", "Object not found");
const noSuchBucket = () => new StorageError("404", "NoSuchBucket", "Bucket not found", "Bucket not found");

const invalidKey = (name: string) => new StorageError("400", "InvalidKey", "Invalid Input", `Invalid key: ${name}`);

function hasControlCharacter(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || code === 0x7f) return true;
  }
  return false;
}

// The object name is the rest of the request path, decoded as a whole and only then checked, so
// that an escaped "/" ("..%2F..") or "." is judged like a plain one.
function objectName(parts: string[]): string {
  const raw = parts.join("/");
  let name: string;
  try {
    name = decodeURIComponent(raw);
  } catch {
    throw invalidKey(raw);
  }
  if (!name || name.split("/").some((s) => s === "" || s === "." || s === "..") || name.includes("\\") ||
      hasControlCharacter(name)) {
    throw invalidKey(name);
  }
  return name;
}

async function bucketOf(id: string) {
  const r = await admin.query("select id, public, file_size_limit, allowed_mime_types from storage.buckets where id = $1", [id]);
  if (!r.rows[0]) throw noSuchBucket();
  return r.rows[0];
}

async function readUpload(req: Request): Promise<{ data: Uint8Array; mime: string; cacheControl: string }> {
  const type = req.headers.get("content-type") ?? "";
  let cacheControl = req.headers.get("cache-control") ?? "max-age=3600";
  if (type.startsWith("multipart/form-data")) {
    const form = await req.formData();
    let file: File | null = null;
    for (const [, v] of form) {
      if (typeof v !== "string") {
        file = v;
        break;
      }
    }
    const cc = form.get("cacheControl");
    if (typeof cc === "string" && cc) cacheControl = /^\d+$/.test(cc) ? `max-age=${cc}` : cc;
    if (!file) throw new StorageError("400", "InvalidRequest", "Invalid Input", "No file was given");
    return { data: new Uint8Array(await file.arrayBuffer()), mime: file.type || "text/plain;charset=UTF-8", cacheControl };
  }
  if (/^\d+$/.test(cacheControl)) cacheControl = `max-age=${cacheControl}`;
  return { data: new Uint8Array(await req.arrayBuffer()), mime: type || "text/plain;charset=UTF-8", cacheControl };
}

async function upload(req: Request, caller: Caller, bucketId: string, name: string, upsert: boolean): Promise<Response> {
  const bucket = await bucketOf(bucketId);
  const { data, mime, cacheControl } = await readUpload(req);
  if (bucket.file_size_limit !== null && data.length > Number(bucket.file_size_limit)) {
    throw new StorageError("413", "EntityTooLarge", "Payload too large", "The object exceeded the maximum allowed size");
  }
  if (bucket.allowed_mime_types && bucket.allowed_mime_types.length &&
      !bucket.allowed_mime_types.some((m: string) => m === mime.split(";")[0].trim() || (m.endsWith("/*") && mime.startsWith(m.slice(0, -1))))) {
    throw new StorageError("415", "InvalidMimeType", "invalid_mime_type", `mime type ${mime} is not supported`);
  }
  const now = new Date().toISOString();
  const metadata = {
    eTag: `"${createHash("md5").update(data).digest("hex")}"`, size: data.length, mimetype: mime, cacheControl,
    lastModified: now, contentLength: data.length, httpStatusCode: 200,
  };
  const owner = caller.role === "authenticated" && typeof caller.claims.sub === "string" ? caller.claims.sub : null;
  const id = await asCaller(caller, false, async (c) => {
    let objectId: string = crypto.randomUUID();
    if (upsert) {
      // Overwriting goes through the UPDATE (and SELECT) policies, as on the hosted service.
      const r = await c.query(
        `insert into storage.objects (id, bucket_id, name, owner, owner_id, metadata)
         values ($1, $2, $3, $4, $5, $6)
         on conflict (bucket_id, name) do update set metadata = excluded.metadata, owner = excluded.owner,
           owner_id = excluded.owner_id, updated_at = now(), last_accessed_at = now()
         returning id`,
        [objectId, bucketId, name, owner, owner, JSON.stringify(metadata)],
      );
      objectId = r.rows[0].id;
    } else {
      await c.query(
        "insert into storage.objects (id, bucket_id, name, owner, owner_id, metadata) values ($1, $2, $3, $4, $5, $6)",
        [objectId, bucketId, name, owner, owner, JSON.stringify(metadata)],
      );
    }
    await c.query("reset role");
    await c.query(
      `insert into devstack.object_data (object_id, data) values ($1, $2)
       on conflict (object_id) do update set data = excluded.data`,
      [objectId, data],
    );
    return objectId;
  });
  return json(200, { Id: id, Key: `${bucketId}/${name}` });
}

/** What an upload stores in storage.objects.metadata and a download answers with. */
interface ObjectMetadata {
  mimetype?: string;
  cacheControl?: string;
  eTag?: string;
}

function serveBytes(req: Request, url: URL, row: { metadata: ObjectMetadata | null; data: Uint8Array<ArrayBuffer>; updated_at: string }): Response {
  const meta = row.metadata ?? {};
  const headers: Record<string, string> = {
    ...corsHeaders,
    "content-type": meta.mimetype ?? "application/octet-stream",
    "content-length": String(row.data.length),
    "cache-control": meta.cacheControl ?? "no-cache",
    etag: meta.eTag ?? "",
    "last-modified": new Date(row.updated_at).toUTCString(),
  };
  const download = url.searchParams.get("download");
  if (download !== null) {
    headers["content-disposition"] = `attachment; filename="${encodeURIComponent(download || "download")}"`;
  }
  return new Response(req.method === "HEAD" ? null : row.data, { status: 200, headers });
}

async function visibleObject(c: pg.PoolClient, bucketId: string, name: string) {
  const r = await c.query(
    "select id, metadata, to_json(updated_at) #>> '{}' as updated_at from storage.objects where bucket_id = $1 and name = $2",
    [bucketId, name],
  );
  return r.rows[0] ?? null;
}

async function download(req: Request, url: URL, caller: Caller, bucketId: string, name: string): Promise<Response> {
  await bucketOf(bucketId);
  const row = await asCaller(caller, true, async (c) => {
    const o = await visibleObject(c, bucketId, name);
    if (!o) return null;
    await c.query("reset role");
    const d = await c.query("select data from devstack.object_data where object_id = $1", [o.id]);
    return { ...o, data: d.rows[0]?.data ?? new Uint8Array() };
  });
  if (!row) throw noSuchKey();
  return serveBytes(req, url, row);
}

async function adminObject(bucketId: string, name: string) {
  const r = await admin.query(
    `select o.metadata, to_json(o.updated_at) #>> '{}' as updated_at, d.data
     from storage.objects o left join devstack.object_data d on d.object_id = o.id
     where o.bucket_id = $1 and o.name = $2`,
    [bucketId, name],
  );
  if (!r.rows[0]) throw noSuchKey();
  return { ...r.rows[0], data: r.rows[0].data ?? new Uint8Array() };
}

async function sign(caller: Caller, bucketId: string, names: string[], expiresIn: number) {
  return await asCaller(caller, true, async (c) => {
    const out: { path: string; signedURL: string | null; error: string | null }[] = [];
    for (const name of names) {
      const o = await visibleObject(c, bucketId, name);
      if (!o) {
        out.push({ path: name, signedURL: null, error: "Either the object does not exist or you do not have access to it" });
        continue;
      }
      const token = await signJwt({ url: `${bucketId}/${name}` }, expiresIn);
      out.push({ path: name, signedURL: `/object/sign/${bucketId}/${name}?token=${token}`, error: null });
    }
    return out;
  });
}

async function signedDownload(req: Request, url: URL, bucketId: string, name: string): Promise<Response> {
  const token = url.searchParams.get("token");
  if (!token) throw new StorageError("400", "InvalidJWT", "Unauthorized", "Missing token");
  let claims: Record<string, unknown>;
  try {
    claims = await verifyJwt(token);
  } catch (e) {
    throw new StorageError("400", "InvalidJWT", "Unauthorized", e instanceof CallerError && e.kind === "expired_jwt" ? "jwt expired" : "invalid signature");
  }
  if (claims.url !== `${bucketId}/${name}`) {
    throw new StorageError("400", "InvalidSignature", "Unauthorized", "The url do not match the signature");
  }
  return serveBytes(req, url, await adminObject(bucketId, name));
}

function expiresInOf(body: Record<string, unknown>): number {
  const v = Number(body.expiresIn);
  if (!Number.isInteger(v) || v < 1) throw new StorageError("400", "InvalidRequest", "Invalid Input", "body/expiresIn must be >= 1");
  return v;
}

async function bodyObject(req: Request): Promise<Record<string, unknown>> {
  try {
    const v = await req.json();
    if (v && typeof v === "object" && !Array.isArray(v)) return v;
  } catch { /* fall through */ }
  throw new StorageError("400", "InvalidRequest", "Invalid Input", "The body must be a JSON object");
}

async function removeMany(caller: Caller, bucketId: string, prefixes: unknown): Promise<Response> {
  if (!Array.isArray(prefixes) || prefixes.some((p) => typeof p !== "string")) {
    throw new StorageError("400", "InvalidRequest", "Invalid Input", "body/prefixes must be an array of strings");
  }
  await bucketOf(bucketId);
  const rows = await asCaller(caller, false, async (c) => {
    const r = await c.query(
      `delete from storage.objects where bucket_id = $1 and name = any($2::text[])
       returning id, name, bucket_id, owner, metadata, created_at, updated_at, last_accessed_at`,
      [bucketId, prefixes],
    );
    return r.rows;
  });
  return json(200, rows);
}

async function list(caller: Caller, bucketId: string, body: Record<string, unknown>): Promise<Response> {
  await bucketOf(bucketId);
  const prefix = typeof body.prefix === "string" ? body.prefix.replace(/^\/+|\/+$/g, "") : "";
  const limit = typeof body.limit === "number" && Number.isInteger(body.limit) ? body.limit : 100;
  const offset = typeof body.offset === "number" && Number.isInteger(body.offset) ? body.offset : 0;
  const search = typeof body.search === "string" ? body.search : "";
  const rows = await asCaller(caller, true, async (c) => {
    const r = await c.query(
      `select id, name, metadata, to_json(created_at) #>> '{}' as created_at, to_json(updated_at) #>> '{}' as updated_at,
              to_json(last_accessed_at) #>> '{}' as last_accessed_at
       from storage.objects where bucket_id = $1 and ($2 = '' or name like $2 || '/%') order by name`,
      [bucketId, prefix],
    );
    return r.rows;
  });
  const seen = new Set<string>();
  const entries: Record<string, unknown>[] = [];
  for (const r of rows) {
    const rest = prefix ? r.name.slice(prefix.length + 1) : r.name;
    const slash = rest.indexOf("/");
    const entry = slash >= 0 ? rest.slice(0, slash) : rest;
    if (search && !entry.toLowerCase().startsWith(search.toLowerCase())) continue;
    if (slash >= 0) {
      if (seen.has(entry)) continue;
      seen.add(entry);
      entries.push({ name: entry, id: null, updated_at: null, created_at: null, last_accessed_at: null, metadata: null });
    } else {
      entries.push({ name: entry, id: r.id, updated_at: r.updated_at, created_at: r.created_at, last_accessed_at: r.last_accessed_at, metadata: r.metadata });
    }
  }
  return json(200, entries.slice(offset, offset + limit));
}

export async function handleStorage(req: Request, url: URL, path: string): Promise<Response> {
  if (req.method === "OPTIONS") return new Response(null, { status: 204, headers: corsHeaders });
  try {
    // Route words and bucket ids are single segments; object names are read from the raw parts.
    const parts = path.replace(/^\/+/, "").split("/");
    const segs = parts.map((s) => {
      try {
        return decodeURIComponent(s);
      } catch {
        throw new StorageError("400", "InvalidKey", "Invalid Input", "Invalid key");
      }
    });
    const m = req.method;
    if (segs[0] === "object" && segs[1] === "sign" && m === "GET" && segs.length >= 4) {
      return await signedDownload(req, url, segs[2], objectName(parts.slice(3)));
    }
    if (segs[0] === "object" && segs[1] === "public" && (m === "GET" || m === "HEAD") && segs.length >= 4) {
      const bucket = await bucketOf(segs[2]);
      if (!bucket.public) throw noSuchBucket();
      return serveBytes(req, url, await adminObject(segs[2], objectName(parts.slice(3))));
    }
    const caller = await resolveCaller(req, url);
    if (segs[0] === "bucket" && m === "GET") {
      const r = await asCaller(caller, true, (c) => c.query("select id, name, owner, public, file_size_limit, allowed_mime_types, created_at, updated_at from storage.buckets order by id"));
      if (segs.length === 1) return json(200, r.rows);
      const b = r.rows.find((x) => x.id === segs[1]);
      if (!b) throw noSuchBucket();
      return json(200, b);
    }
    if (segs[0] !== "object" || segs.length < 2) throw new StorageError("404", "NotFound", "Not Found", "Route not found");
    if (segs[1] === "sign" && m === "POST") {
      const body = await bodyObject(req);
      const expiresIn = expiresInOf(body);
      await bucketOf(segs[2] ?? "");
      if (segs.length === 3) {
        if (!Array.isArray(body.paths)) throw new StorageError("400", "InvalidRequest", "Invalid Input", "body/paths must be an array");
        return json(200, await sign(caller, segs[2], body.paths.map(String), expiresIn));
      }
      const [one] = await sign(caller, segs[2], [objectName(parts.slice(3))], expiresIn);
      if (!one.signedURL) throw noSuchKey();
      return json(200, { signedURL: one.signedURL });
    }
    if (segs[1] === "list" && m === "POST" && segs.length === 3) return await list(caller, segs[2], await bodyObject(req));
    if (segs[1] === "authenticated" && (m === "GET" || m === "HEAD") && segs.length >= 4) {
      return await download(req, url, caller, segs[2], objectName(parts.slice(3)));
    }
    if (m === "DELETE" && segs.length === 2) return await removeMany(caller, segs[1], (await bodyObject(req)).prefixes);
    if (segs.length < 3) throw new StorageError("404", "NotFound", "Not Found", "Route not found");
    const bucketId = segs[1];
    const name = objectName(parts.slice(2));
    if (m === "GET" || m === "HEAD") return await download(req, url, caller, bucketId, name);
    if (m === "POST") return await upload(req, caller, bucketId, name, (req.headers.get("x-upsert") ?? "").toLowerCase() === "true");
    if (m === "PUT") return await upload(req, caller, bucketId, name, true);
    if (m === "DELETE") {
      const r = await removeMany(caller, bucketId, [name]);
      const rows = await r.json();
      if (!rows.length) throw noSuchKey();
      return json(200, { message: "Successfully deleted" });
    }
    throw new StorageError("404", "NotFound", "Not Found", "Route not found");
  } catch (e) {
    return storageErrorResponse(e);
  }
}
