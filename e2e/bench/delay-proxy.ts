// The account service at a distance: a TCP proxy on loopback that holds every
// byte a fixed time each way, and a new connection's first bytes one more
// round trip (the handshake a real distance costs before a client may send).
// With a certificate it also ends TLS, as the service's edge does, so that the
// TLS handshake's round trips cross the distance too. On the plain side it
// notes each request of each connection (method, path, a hash of the body),
// so that a run can tell connections, requests per connection and repeated
// requests apart, and when the client sent each and had its whole answer:
// the page's view of requests that its resource timing does not see (in the
// window the account service's requests go through the shell).
import { createHash } from 'node:crypto';
import { connect, createServer, type Server, type Socket } from 'node:net';
import { Duplex } from 'node:stream';
import { createSecureContext, TLSSocket } from 'node:tls';

export interface ProxiedRequest {
  method: string;
  path: string;
  // method, path and body, hashed: two requests with the same key asked the same.
  key: string;
  // When the whole request had crossed the distance.
  at: number;
  // As the client saw it (wall clock): when it began to send the request (a
  // connection's first request: when it opened the connection, as resource
  // timing counts the set-up), and when it had the answer's last byte;
  // undefined while unanswered.
  sentAt: number;
  answeredAt?: number;
}

export interface ProxiedConnection {
  id: number;
  openedAt: number;
  requests: ProxiedRequest[];
}

export interface DelayProxy {
  readonly port: number;
  // One-way delay for connections opened from now on.
  setDelay(ms: number): void;
  // The connections opened since the last `forget`, with their requests.
  connections(): ProxiedConnection[];
  forget(): void;
  close(): Promise<void>;
}

export interface DelayProxyOptions {
  port: number;
  upstreamPort: number;
  tls?: { cert: string; key: string };
}

// Chunks due at non-decreasing times, handed on in order by one timer.
class DueQueue {
  private items: { due: number; run: () => void }[] = [];
  private timer: NodeJS.Timeout | null = null;

  add(due: number, run: () => void): void {
    this.items.push({ due, run });
    if (!this.timer) this.arm();
  }

  clear(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.items = [];
  }

  private arm(): void {
    const head = this.items[0];
    this.timer = setTimeout(
      () => {
        this.timer = null;
        const now = Date.now();
        while (this.items.length > 0 && this.items[0].due <= now) this.items.shift()!.run();
        if (this.items.length > 0) this.arm();
      },
      Math.max(0, head.due - Date.now()),
    );
  }
}

// The client's socket as the far end sees it: what the client sends arrives
// one delay later (and not before the handshake's round trip has passed),
// what is written to it reaches the client one delay later.
class DistantSocket extends Duplex {
  private readonly incoming = new DueQueue();
  private readonly outgoing = new DueQueue();

  constructor(
    private readonly socket: Socket,
    private readonly delayMs: number,
  ) {
    super();
    const openedAt = Date.now();
    const arrival = () => Math.max(Date.now(), openedAt + 2 * delayMs) + delayMs;
    socket.on('data', (chunk: Buffer) => this.incoming.add(arrival(), () => this.push(chunk)));
    socket.on('end', () => this.incoming.add(arrival(), () => this.push(null)));
    socket.on('error', (error) => this.destroy(error));
    socket.on('close', () => this.incoming.add(arrival(), () => this.destroy()));
  }

  override _read(): void {}

  override _write(chunk: Buffer, _encoding: BufferEncoding, done: (error?: Error | null) => void): void {
    this.outgoing.add(Date.now() + this.delayMs, () => this.socket.write(chunk));
    done();
  }

  override _final(done: (error?: Error | null) => void): void {
    this.outgoing.add(Date.now() + this.delayMs, () => this.socket.end());
    done();
  }

  override _destroy(error: Error | null, done: (error?: Error | null) => void): void {
    this.incoming.clear();
    this.outgoing.clear();
    this.socket.destroy();
    done(error);
  }
}

// A message head's first line and the value of one of its headers (by name in
// lower case), or null while `buffered` holds no whole head; `rest` follows it.
function readHead(
  buffered: Buffer,
): { first: string; header: (name: string) => string | undefined; rest: Buffer } | null {
  const end = buffered.indexOf('\r\n\r\n');
  if (end < 0) return null;
  const lines = buffered.subarray(0, end).toString('latin1').split('\r\n');
  const header = (name: string) =>
    lines
      .find((line) => line.toLowerCase().startsWith(`${name}:`))
      ?.slice(name.length + 1)
      .trim();
  return { first: lines[0], header, rest: buffered.subarray(end + 4) };
}

// How far a response body runs: a length, chunks, or to the connection's end.
type BodyFraming = { length: number } | 'chunked' | 'until-close';

// The ends of the responses on one connection's plain bytes from the
// service, in order; `isHead(k)` says whether the k-th request was a HEAD.
function responseReader(isHead: (index: number) => boolean, onEnd: () => void): (chunk: Buffer) => void {
  let buffered: Buffer = Buffer.alloc(0);
  let index = 0;
  let framing: BodyFraming | null = null;
  return (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    for (;;) {
      if (!framing) {
        const head = readHead(buffered);
        if (!head) return;
        buffered = head.rest;
        const status = Number(head.first.split(' ')[1]);
        if (status >= 100 && status < 200) continue;
        const header = head.header;
        if (isHead(index) || status === 204 || status === 304) framing = { length: 0 };
        else if (header('transfer-encoding')?.toLowerCase().includes('chunked')) framing = 'chunked';
        else if (header('content-length') !== undefined) framing = { length: Number(header('content-length')) };
        else framing = 'until-close';
      }
      if (framing === 'until-close') return;
      if (framing === 'chunked') {
        // Chunks until the empty one, then the trailer's blank line.
        let at = 0;
        for (;;) {
          const lineEnd = buffered.indexOf('\r\n', at);
          if (lineEnd < 0) return;
          const size = parseInt(buffered.subarray(at, lineEnd).toString('latin1'), 16);
          if (size === 0) {
            const trailerEnd = buffered.indexOf('\r\n\r\n', lineEnd);
            if (trailerEnd < 0) return;
            at = trailerEnd + 4;
            break;
          }
          if (buffered.length < lineEnd + 2 + size + 2) return;
          at = lineEnd + 2 + size + 2;
        }
        buffered = buffered.subarray(at);
      } else {
        if (buffered.length < framing.length) return;
        buffered = buffered.subarray(framing.length);
      }
      framing = null;
      index++;
      onEnd();
    }
  };
}

// Request heads (and bodies, by Content-Length) of one connection's plain
// bytes from the client.
function requestReader(onRequest: (method: string, path: string, body: Buffer) => void): (chunk: Buffer) => void {
  let buffered: Buffer = Buffer.alloc(0);
  let head: { method: string; path: string; length: number } | null = null;
  let readable = true;
  return (chunk) => {
    if (!readable) return;
    buffered = Buffer.concat([buffered, chunk]);
    for (;;) {
      if (!head) {
        const read = readHead(buffered);
        if (!read) return;
        const [method, path] = read.first.split(' ');
        // Only bodies of a stated length are followed; anything else ends the notes of this connection.
        if (read.header('transfer-encoding')) readable = false;
        head = { method, path, length: Number(read.header('content-length') ?? 0) };
        buffered = read.rest;
      }
      if (!readable || buffered.length < head.length) return;
      onRequest(head.method, head.path, buffered.subarray(0, head.length));
      buffered = buffered.subarray(head.length);
      head = null;
    }
  };
}

export async function startDelayProxy(options: DelayProxyOptions): Promise<DelayProxy> {
  let delayMs = 0;
  let nextId = 1;
  let connections: ProxiedConnection[] = [];
  const open = new Set<Duplex>();
  const secureContext = options.tls ? createSecureContext(options.tls) : null;

  const server: Server = createServer((socket) => {
    socket.setNoDelay(true);
    const connection: ProxiedConnection = { id: nextId++, openedAt: Date.now(), requests: [] };
    connections.push(connection);
    const distant = new DistantSocket(socket, delayMs);
    const client: Duplex = secureContext
      ? new TLSSocket(distant, { isServer: true, secureContext, ALPNProtocols: ['http/1.1'] })
      : distant;
    const upstream = connect({ port: options.upstreamPort, host: '127.0.0.1', noDelay: true });
    open.add(client);
    const oneWay = delayMs;
    const read = requestReader((method, path, body) => {
      const key = createHash('sha1').update(`${method} ${path}\n`).update(body).digest('hex');
      const at = Date.now();
      const sentAt = connection.requests.length === 0 ? connection.openedAt : at - oneWay;
      connection.requests.push({ method, path, key, at, sentAt });
    });
    client.on('data', read);
    // What the service writes reaches the client one delay later.
    let answered = 0;
    const answer = responseReader(
      (index) => connection.requests[index]?.method === 'HEAD',
      () => {
        const request = connection.requests[answered++];
        if (request) request.answeredAt = Date.now() + oneWay;
      },
    );
    upstream.on('data', answer);
    client.pipe(upstream);
    upstream.pipe(client);
    const end = () => {
      open.delete(client);
      client.destroy();
      upstream.destroy();
    };
    client.on('error', end);
    upstream.on('error', end);
    client.on('close', end);
    upstream.on('close', end);
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, '127.0.0.1', resolve);
  });

  return {
    port: options.port,
    setDelay: (ms) => {
      delayMs = ms;
    },
    connections: () => connections,
    forget: () => {
      connections = [];
    },
    close: async () => {
      for (const client of open) client.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
