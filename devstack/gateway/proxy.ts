// The TLS front: terminates TLS on 127.0.0.1 and passes each HTTP/1.1 request to the services'
// server on a private Unix socket. It exists so that a fault can drop a connection before a single
// byte of response is written, which a handler inside Deno.serve cannot do.
import { takeFault, type FaultRule } from "./faults.ts";

const enc = new TextEncoder();
const dec = new TextDecoder();
const CONTROL_PREFIX = "/__devstack/";
const MAX_HEAD = 64 * 1024;

function indexOfHeadEnd(buf: Uint8Array): number {
  for (let i = 3; i < buf.length; i++) {
    if (buf[i] === 10 && buf[i - 1] === 13 && buf[i - 2] === 10 && buf[i - 3] === 13) return i + 1;
  }
  return -1;
}

function concat(a: Uint8Array, b: Uint8Array): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(a.length + b.length);
  out.set(a, 0);
  out.set(b, a.length);
  return out;
}

async function writeAll(conn: Deno.Conn, data: Uint8Array) {
  let off = 0;
  while (off < data.length) off += await conn.write(data.subarray(off));
}

const REASONS: Record<number, string> = {
  400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found", 408: "Request Timeout",
  409: "Conflict", 429: "Too Many Requests", 500: "Internal Server Error", 502: "Bad Gateway",
  503: "Service Unavailable", 504: "Gateway Timeout",
};

class Connection {
  private buf = new Uint8Array(0);
  private upstream: Deno.Conn | null = null;
  private closed = false;
  private loseNextResponse = false;

  constructor(private client: Deno.Conn, private socketPath: string) {}

  close() {
    if (this.closed) return;
    this.closed = true;
    try { this.client.close(); } catch { /* already closed */ }
    try { this.upstream?.close(); } catch { /* already closed */ }
  }

  private pendingRead: Promise<boolean> | null = null;

  /** Reads more client bytes into the buffer; one read at a time, shared by concurrent callers. */
  private fill(): Promise<boolean> {
    if (!this.pendingRead) {
      this.pendingRead = this.readOnce().finally(() => (this.pendingRead = null));
    }
    return this.pendingRead;
  }

  private async readOnce(): Promise<boolean> {
    const chunk = new Uint8Array(32 * 1024);
    let n: number | null;
    try {
      n = await this.client.read(chunk);
    } catch {
      n = null;
    }
    if (n === null) return false;
    this.buf = concat(this.buf, chunk.subarray(0, n));
    return true;
  }

  private take(n: number): Uint8Array {
    const out = this.buf.subarray(0, n);
    this.buf = this.buf.subarray(n);
    return out;
  }

  private async ensureUpstream(): Promise<Deno.Conn> {
    if (this.upstream) return this.upstream;
    const up = await Deno.connect({ transport: "unix", path: this.socketPath });
    this.upstream = up;
    (async () => {
      const chunk = new Uint8Array(64 * 1024);
      try {
        while (!this.closed) {
          const n = await up.read(chunk);
          if (n === null) break;
          if (this.loseNextResponse) break; // the request ran; its answer is lost on the way back
          await writeAll(this.client, chunk.subarray(0, n));
        }
      } catch { /* either side went away */ }
      this.close();
    })();
    return up;
  }

  private async forward(n: number) {
    const up = await this.ensureUpstream();
    await writeAll(up, this.take(n));
  }

  /** Forwards a body of known length, reading from the client as needed. */
  private async forwardLength(length: number) {
    let left = length;
    while (left > 0) {
      if (this.buf.length === 0 && !(await this.fill())) throw new Error("client closed");
      const n = Math.min(left, this.buf.length);
      await this.forward(n);
      left -= n;
    }
  }

  private async readLine(): Promise<number> {
    for (;;) {
      for (let i = 1; i < this.buf.length; i++) {
        if (this.buf[i] === 10 && this.buf[i - 1] === 13) return i + 1;
      }
      if (this.buf.length > MAX_HEAD || !(await this.fill())) throw new Error("bad chunk");
    }
  }

  private async forwardChunked() {
    for (;;) {
      const lineLen = await this.readLine();
      const size = parseInt(dec.decode(this.buf.subarray(0, lineLen)).split(";")[0].trim(), 16);
      if (!Number.isFinite(size)) throw new Error("bad chunk size");
      await this.forward(lineLen);
      if (size === 0) {
        // trailers up to an empty line
        for (;;) {
          const l = await this.readLine();
          await this.forward(l);
          if (l === 2) return;
        }
      }
      await this.forwardLength(size + 2);
    }
  }

  private async answerFault(rule: FaultRule) {
    const body = enc.encode(rule.body);
    const head = `HTTP/1.1 ${rule.status} ${REASONS[rule.status] ?? "Error"}\r\n` +
      `content-type: application/json\r\ncontent-length: ${body.length}\r\n` +
      `access-control-allow-origin: *\r\nconnection: close\r\n\r\n`;
    await writeAll(this.client, concat(enc.encode(head), body));
  }

  private async stall(ms: number | null) {
    // Hold the request; a client that gives up closes the connection, which ends the stall.
    const gone = (async () => {
      while (!this.closed && (await this.fill())) { /* keep what the client still sends */ }
      return "gone";
    })();
    const limit = ms ?? 10 * 60 * 1000;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<string>((r) => (timer = setTimeout(() => r("time"), limit)));
    const outcome = await Promise.race([gone, timeout]);
    clearTimeout(timer);
    return outcome;
  }

  async run() {
    try {
      for (;;) {
        let end = indexOfHeadEnd(this.buf);
        while (end < 0) {
          if (this.buf.length > MAX_HEAD || !(await this.fill())) return;
          end = indexOfHeadEnd(this.buf);
        }
        const head = dec.decode(this.buf.subarray(0, end));
        const lines = head.split("\r\n");
        const [method, target] = lines[0].split(" ");
        const headers = new Map<string, string>();
        for (const line of lines.slice(1)) {
          const i = line.indexOf(":");
          if (i > 0) headers.set(line.slice(0, i).trim().toLowerCase(), line.slice(i + 1).trim());
        }
        const path = (target ?? "/").split("?")[0];
        const rule = path.startsWith(CONTROL_PREFIX) ? null : takeFault(method, path);
        if (rule) {
          if (rule.action === "drop" && !rule.after) return;
          if (rule.action === "status") {
            await this.answerFault(rule);
            return;
          }
          if (rule.action === "stall") {
            if ((await this.stall(rule.stallMs)) === "gone") return;
            end = indexOfHeadEnd(this.buf);
          }
          if (rule.action === "drop" && rule.after) this.loseNextResponse = true;
        }
        await this.forward(end);
        if ((headers.get("upgrade") ?? "").toLowerCase() === "websocket") {
          // From here on the connection carries WebSocket frames: pass bytes through untouched.
          if (this.buf.length) await this.forward(this.buf.length);
          const up = await this.ensureUpstream();
          while (await this.fill()) await writeAll(up, this.take(this.buf.length));
          return;
        }
        const te = (headers.get("transfer-encoding") ?? "").toLowerCase();
        if (te.includes("chunked")) await this.forwardChunked();
        else await this.forwardLength(parseInt(headers.get("content-length") ?? "0", 10) || 0);
      }
    } catch {
      // a broken connection on either side ends both
    } finally {
      this.close();
    }
  }
}

export function serveTls(opts: {
  port: number; cert: string; key: string; socketPath: string;
}): Deno.TlsListener {
  const listener = Deno.listenTls({
    hostname: "127.0.0.1", port: opts.port, cert: opts.cert, key: opts.key, alpnProtocols: ["http/1.1"],
  });
  (async () => {
    for await (const conn of listener) {
      new Connection(conn, opts.socketPath).run();
    }
  })().catch(() => {});
  return listener;
}
