// The local stack's gateway: one process serving the hosted project's HTTP and WebSocket surface
// over TLS on 127.0.0.1, on top of the stack's PostgreSQL. Started and stopped by scripts/devstack.
import pg from "pg";
import { handleAuth } from "./auth.ts";
import { bearer, config, constantTimeEqual, json } from "./common.ts";
import { addFault, clearFaults, FaultError, listFaults, removeFault } from "./faults.ts";
import { handleFunctions, loadFunctions, functionsLoaded } from "./functions.ts";
import { serveTls } from "./proxy.ts";
import { handleRealtime, startRealtimeFeed } from "./realtime.ts";
import { handleRest } from "./rest.ts";
import { loadSchema } from "./schema.ts";
import { handleStorage } from "./storage.ts";

function controlAllowed(req: Request): boolean {
  const given = req.headers.get("x-devstack-control") ?? bearer(req) ?? "";
  return constantTimeEqual(given, config.controlSecret);
}

async function control(req: Request, path: string): Promise<Response> {
  if (!controlAllowed(req)) return json(401, { message: "control secret required" });
  if (path === "/__devstack/faults") {
    if (req.method === "GET") return json(200, listFaults());
    if (req.method === "DELETE") {
      clearFaults();
      return json(200, {});
    }
    if (req.method === "POST") {
      try {
        const requested = await req.json();
        const rules = (Array.isArray(requested) ? requested : [requested]).map((s) => addFault(s ?? {}));
        const out = rules.map(({ regex: _r, ...r }) => r);
        return json(201, Array.isArray(requested) ? out : out[0]);
      } catch (e) {
        return json(400, { message: e instanceof FaultError ? e.message : "body must be a JSON fault rule" });
      }
    }
  }
  const m = /^\/__devstack\/faults\/(\d+)$/.exec(path);
  if (m && req.method === "DELETE") return removeFault(Number(m[1])) ? json(200, {}) : json(404, { message: "no such fault" });
  if (path === "/__devstack/schema/reload" && req.method === "POST") {
    await loadSchema();
    return json(200, {});
  }
  return json(404, { message: "not found" });
}

async function route(req: Request): Promise<Response> {
  const url = new URL(req.url);
  const path = url.pathname;
  const under = (prefix: string) => path === prefix || path.startsWith(prefix + "/");
  if (under("/auth/v1")) return await handleAuth(req, url, path.slice("/auth/v1".length) || "/");
  if (under("/rest/v1")) return await handleRest(req, url, path.slice("/rest/v1".length) || "/");
  if (under("/storage/v1")) return await handleStorage(req, url, path.slice("/storage/v1".length) || "/");
  if (under("/functions/v1")) return await handleFunctions(req, url, path.slice("/functions/v1".length) || "/");
  if (path === "/realtime/v1/websocket" || path === "/realtime/v1/websocket/") return handleRealtime(req, url);
  if (path === "/__devstack/health") return json(200, { ok: true, functions: functionsLoaded() });
  if (path.startsWith("/__devstack/")) return await control(req, path);
  return json(404, { message: "no Route matched with those values" });
}

async function main() {
  await loadSchema();
  // PostgREST's way to pick up schema changes made after start.
  const reloader = new pg.Client({ host: config.pgSocket, port: config.pgPort, user: "postgres", database: "postgres" });
  await reloader.connect();
  reloader.on("notification", () => loadSchema().catch((e) => console.error("schema reload", e)));
  reloader.on("error", () => {});
  await reloader.query("listen pgrst");
  await startRealtimeFeed();

  const socketPath = `${config.stateDir}/private/gateway.sock`;
  Deno.serve({ path: socketPath, onListen() {} }, async (req) => {
    try {
      return await route(req);
    } catch (e) {
      console.error("gateway: unhandled", e);
      return json(500, { message: "internal error" });
    }
  });
  const listener = serveTls({
    port: config.port,
    cert: await Deno.readTextFile(config.tlsCert),
    key: await Deno.readTextFile(config.tlsKey),
    socketPath,
  });
  const port = (listener.addr as Deno.NetAddr).port;
  config.publicUrl = `https://127.0.0.1:${port}`;
  await loadFunctions();

  // The stack is throwaway: on stop, drop every connection at once rather than drain them.
  const stop = () => {
    try {
      listener.close();
    } catch { /* closed */ }
    Deno.exit(0);
  };
  Deno.addSignalListener("SIGTERM", stop);
  Deno.addSignalListener("SIGINT", stop);

  await Deno.writeTextFile(`${config.stateDir}/gateway.port.tmp`, String(port));
  await Deno.rename(`${config.stateDir}/gateway.port.tmp`, `${config.stateDir}/gateway.port`);
  console.log(`gateway listening on ${config.publicUrl}; functions: ${functionsLoaded().join(", ") || "none"}`);
}

main().catch((e) => {
  console.error("gateway failed to start", e);
  Deno.exit(1);
});
