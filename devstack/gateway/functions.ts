// /functions/v1: the deployed edge functions, run in this process from supabase/functions/<name>/index.ts.
// A hosted function calls Deno.serve(handler) at top level; here that call only hands over the handler.
import { config, json } from "./common.ts";

type Handler = (req: Request, info?: unknown) => Response | Promise<Response>;

const handlers = new Map<string, Handler>();
const failures = new Map<string, string>();

export async function loadFunctions(): Promise<void> {
  const names: string[] = [];
  try {
    for await (const e of Deno.readDir(config.functionsDir)) {
      if (e.isDirectory && !e.name.startsWith("_")) names.push(e.name);
    }
  } catch {
    return;
  }
  const realServe = Deno.serve;
  Deno.env.set("SUPABASE_URL", config.publicUrl);
  Deno.env.set("SUPABASE_ANON_KEY", config.publishableKey);
  Deno.env.set("SUPABASE_SERVICE_ROLE_KEY", config.secretKey);
  Deno.env.set("SUPABASE_PUBLISHABLE_KEYS", JSON.stringify({ default: config.publishableKey }));
  Deno.env.set("SUPABASE_SECRET_KEYS", JSON.stringify({ default: config.secretKey }));
  Deno.env.set("ZENDREL_LOGIN_EMAIL_DOMAIN", config.loginEmailDomain);
  try {
    for (const name of names) {
      const file = `${config.functionsDir}/${name}/index.ts`;
      try {
        await Deno.stat(file);
      } catch {
        continue;
      }
      let captured: Handler | null = null;
      // deno-lint-ignore no-explicit-any
      (Deno as any).serve = (a: any, b?: any) => {
        captured = typeof a === "function" ? a : typeof b === "function" ? b : a?.handler;
        const done = new Promise<void>(() => {});
        return { finished: done, shutdown: () => Promise.resolve(), ref() {}, unref() {}, addr: { transport: "tcp", hostname: "127.0.0.1", port: 0 } };
      };
      try {
        await import(new URL(`file://${file}`).href);
        if (captured) handlers.set(name, captured);
        else failures.set(name, "the function did not call Deno.serve");
      } catch (e) {
        console.error(`functions: ${name} failed to load`, e);
        failures.set(name, String((e as Error)?.message ?? e));
      }
    }
  } finally {
    // deno-lint-ignore no-explicit-any
    (Deno as any).serve = realServe;
  }
}

export async function handleFunctions(req: Request, url: URL, path: string): Promise<Response> {
  const name = path.split("/").filter(Boolean)[0] ?? "";
  const handler = handlers.get(name);
  if (!handler) {
    if (failures.has(name)) return json(500, { code: "BOOT_ERROR", message: "Function failed to start (please check logs)" });
    return json(404, { code: "NOT_FOUND", message: "Requested function was not found" });
  }
  // Deployed without the platform's JWT check (verify_jwt off): the function checks the caller's
  // session itself and answers refusals in its own {"error": ...} form.
  // The function sees the path the hosted platform gives it: /<name>/...
  const inner = new URL(url.href);
  inner.pathname = path;
  const forwarded = new Request(inner.href, req);
  try {
    return await handler(forwarded);
  } catch (e) {
    console.error(`functions: ${name} threw`, e);
    return json(500, { code: "WORKER_ERROR", message: "Function exited due to an error (please check logs)" });
  }
}

export function functionsLoaded(): string[] {
  return [...handlers.keys()];
}
