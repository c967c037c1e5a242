import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

// A small scriptable HTTP server on 127.0.0.1 standing in for an outside service. Routes are
// keyed "METHOD /path" (the path without its query); every request is recorded with its body.
// Replies carry permissive CORS headers, so page code running in happy-dom may fetch them too.

export interface RecordedRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  body: string;
  // The body read as JSON (throws when it is none).
  json<T = unknown>(): T;
}

export interface FakeReply {
  status?: number;
  headers?: Record<string, string>;
  // A text is sent as it is; any other value as JSON.
  body?: unknown;
  // Sent one after the other as a chunked body, in place of `body`.
  chunks?: string[];
  // Waits this long before answering.
  delayMs?: number;
}

export type FakeHandler = (req: RecordedRequest) => FakeReply | Promise<FakeReply>;

export interface FakeServer {
  // "http://127.0.0.1:<port>"
  readonly url: string;
  readonly requests: RecordedRequest[];
  // Adds or replaces the route.
  route(key: string, handler: FakeHandler | FakeReply): void;
  // The recorded requests of one route.
  requestsTo(key: string): RecordedRequest[];
  close(): Promise<void>;
}

const cors = {
  'access-control-allow-origin': '*',
  'access-control-allow-headers': '*',
  'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
};

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const parts: Buffer[] = [];
    req.on('data', (c: Buffer) => parts.push(c));
    req.on('end', () => resolve(Buffer.concat(parts).toString('utf8')));
    req.on('error', reject);
  });
}

function headersOf(req: IncomingMessage): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(req.headers)) if (v !== undefined) out[k] = Array.isArray(v) ? v.join(', ') : v;
  return out;
}

async function send(res: ServerResponse, reply: FakeReply): Promise<void> {
  if (reply.delayMs) await new Promise((r) => setTimeout(r, reply.delayMs));
  const status = reply.status ?? 200;
  if (reply.chunks) {
    res.writeHead(status, { 'content-type': 'application/x-ndjson', ...cors, ...reply.headers });
    for (const c of reply.chunks) res.write(c);
    res.end();
    return;
  }
  const isText = typeof reply.body === 'string';
  const body = reply.body === undefined ? '' : isText ? (reply.body as string) : JSON.stringify(reply.body);
  const type = isText ? 'text/plain; charset=utf-8' : 'application/json';
  res.writeHead(status, { 'content-type': type, ...cors, ...reply.headers });
  res.end(body);
}

export async function startFakeServer(routes: Record<string, FakeHandler | FakeReply> = {}): Promise<FakeServer> {
  const table = new Map<string, FakeHandler>();
  const requests: RecordedRequest[] = [];
  const route = (key: string, handler: FakeHandler | FakeReply) => {
    table.set(key, typeof handler === 'function' ? handler : () => handler);
  };
  for (const [k, h] of Object.entries(routes)) route(k, h);

  const server = createServer((req, res) => {
    void (async () => {
      const url = new URL(req.url ?? '/', 'http://127.0.0.1');
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      const body = await readBody(req);
      const recorded: RecordedRequest = {
        method: req.method ?? 'GET',
        path: url.pathname,
        query: url.searchParams,
        headers: headersOf(req),
        body,
        json: <T>() => JSON.parse(body) as T,
      };
      requests.push(recorded);
      const handler = table.get(`${recorded.method} ${recorded.path}`);
      try {
        await send(
          res,
          handler
            ? await handler(recorded)
            : { status: 404, body: { error: `no route ${recorded.method} ${recorded.path}` } },
        );
      } catch (e) {
        await send(res, { status: 500, body: { error: String(e) } });
      }
    })();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;

  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    route,
    requestsTo: (key) => requests.filter((r) => `${r.method} ${r.path}` === key),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
