// Test-only fault injection: rules that make chosen requests fail with a status, stall, or lose
// their connection. Rules are matched by the TLS front (proxy.ts) before a request reaches a service.

export type FaultAction = "status" | "stall" | "drop";

export interface FaultRule {
  id: number;
  method: string; // "*" or an upper-case method
  path: string; // glob over the request path: "*" matches any run of characters
  action: FaultAction;
  status: number;
  body: string;
  stallMs: number | null; // null: hold the request until the client gives up
  after: boolean; // drop: let the request run, then lose the response
  remaining: number | null; // null: no limit
  share: number; // 0 < share <= 1: the part of matching requests that fail
  hits: number;
  regex: RegExp;
}

const rules: FaultRule[] = [];
let nextId = 1;

function globToRegExp(glob: string): RegExp {
  const escaped = glob.split("*").map((p) => p.replace(/[.+?^${}()|[\]\\]/g, "\\$&")).join(".*");
  return new RegExp(`^${escaped}$`);
}

export class FaultError extends Error {}

export function addFault(input: Record<string, unknown>): FaultRule {
  const action = String(input.action ?? "") as FaultAction;
  if (!["status", "stall", "drop"].includes(action)) throw new FaultError("action must be status, stall or drop");
  const path = typeof input.path === "string" && input.path.startsWith("/") ? input.path : null;
  if (!path) throw new FaultError("path must be a glob starting with /");
  const method = typeof input.method === "string" && input.method ? input.method.toUpperCase() : "*";
  const status = input.status === undefined ? 503 : Number(input.status);
  if (!Number.isInteger(status) || status < 100 || status > 599) throw new FaultError("status must be an HTTP status");
  const count = input.count === undefined || input.count === null ? null : Number(input.count);
  if (count !== null && (!Number.isInteger(count) || count < 1)) throw new FaultError("count must be a positive integer");
  const share = input.share === undefined || input.share === null ? 1 : Number(input.share);
  if (!(share > 0 && share <= 1)) throw new FaultError("share must be in (0, 1]");
  const stallMs = input.stall_ms === undefined || input.stall_ms === null ? null : Number(input.stall_ms);
  if (stallMs !== null && (!Number.isFinite(stallMs) || stallMs < 0)) throw new FaultError("stall_ms must be >= 0");
  const body = input.body === undefined
    ? JSON.stringify({ code: "fault_injected", message: `Injected fault ${status}` })
    : typeof input.body === "string" ? input.body : JSON.stringify(input.body);
  const rule: FaultRule = {
    id: nextId++, method, path, action, status, body, stallMs, after: input.after === true,
    remaining: count, share, hits: 0, regex: globToRegExp(path),
  };
  rules.push(rule);
  return rule;
}

/** Finds the rule for a request, counting the hit; null when the request passes. */
export function takeFault(method: string, path: string): FaultRule | null {
  for (const rule of rules) {
    if (rule.method !== "*" && rule.method !== method) continue;
    if (!rule.regex.test(path)) continue;
    if (rule.share < 1 && Math.random() >= rule.share) continue;
    rule.hits++;
    if (rule.remaining !== null && --rule.remaining <= 0) rules.splice(rules.indexOf(rule), 1);
    return rule;
  }
  return null;
}

export function listFaults() {
  return rules.map(({ regex: _r, ...r }) => r);
}

export function removeFault(id: number): boolean {
  const i = rules.findIndex((r) => r.id === id);
  if (i < 0) return false;
  rules.splice(i, 1);
  return true;
}

export function clearFaults() {
  rules.length = 0;
}
