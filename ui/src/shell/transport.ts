// How a call reaches the desktop program. In the program the web view offers a script message
// handler "mv" whose postMessage answers with a promise of a JSON text; unit tests inject their
// own transport with setTransport.

export interface Transport {
  // Resolves with the command's result, rejects with its error value (an object with "type" and
  // "message" from a command body, or a plain text from the shell).
  call(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  // Resolves with the bytes of the command's answer envelope as the program sends them (UTF-8
  // JSON, {"ok":true,"value":…} or {"ok":false,"error":…}), unread and piece by piece as they
  // arrive, for a page that reads a large answer off its main thread: no piece is joined to the
  // others or decoded here. Absent: the transport only answers values.
  callBytes?(cmd: string, args: Record<string, unknown>): Promise<ReadableStream<Uint8Array>>;
  // The address on the page's own origin from which a worker of the page can fetch the
  // command's answer envelope (as callBytes gives it) itself, so that no piece of a large answer
  // passes through the page's thread; undefined for a command not answered at an address.
  // Absent: the transport has no such addresses.
  addressOf?(cmd: string, args: Record<string, unknown>): string | undefined;
  // Keeps recorded bytes as a new temporary audio file, or appends them to the one at `appendTo`,
  // and resolves with the file's path (what save_temp_audio does with a Base64 text). Absent:
  // the transport only has call.
  sendRecording?(audio: Blob, extension: string, appendTo?: string): Promise<string>;
}

interface NativeHandler {
  postMessage(message: string): Promise<unknown>;
}

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

function nativeHandler(): NativeHandler | undefined {
  const w = globalThis as { webkit?: { messageHandlers?: Record<string, NativeHandler | undefined> } };
  return w.webkit?.messageHandlers?.mv;
}

function opened(envelope: Envelope): unknown {
  if (envelope.ok) return envelope.value;
  throw envelope.error;
}

// Commands whose answers run to megabytes in a large vault. They are asked for from the page's
// own origin and answered as the response's body, which the web view hands over as bytes: the
// program keeps no script-value copy of the text, as it does for a script message's answer.
const largeAnswers: ReadonlySet<string> = new Set([
  'get_vault_persons',
  'get_cached_vault_persons',
  'get_all_persons_summary',
  'list_appointments',
  'get_time_entries',
]);
// The most bytes of a recording posted in one request.
const POST_LIMIT = 4 * 1024 * 1024;
// Longer messages (arguments with long texts) go as script messages, not in an address.
const MAX_ADDRESSED = 2048;
let asked = 0;

// The address at which the program answers a large read, or none for a command or message not
// answered so; each ask has its own, and the answer is never kept by the web view's cache.
function addressFor(cmd: string, message: string): string | undefined {
  if (!largeAnswers.has(cmd) || message.length > MAX_ADDRESSED) return undefined;
  asked += 1;
  return `/__mv/call?call=${encodeURIComponent(message)}&n=${asked}`;
}

function fetched(address: string): Promise<Response> {
  return fetch(address, { cache: 'no-store' });
}

// The transport of the desktop program. A recording is posted to the page's own origin as its
// bytes, piece by piece while it records, which the program appends to the file as they
// arrive: no Base64 text, no JSON string.
export function webkitTransport(handler: NativeHandler): Transport {
  return {
    async call(cmd, args) {
      const message = JSON.stringify({ cmd, args });
      const address = addressFor(cmd, message);
      if (address !== undefined) return opened((await (await fetched(address)).json()) as Envelope);
      const reply = await handler.postMessage(message);
      return opened(JSON.parse(String(reply)) as Envelope);
    },
    async callBytes(cmd, args) {
      const message = JSON.stringify({ cmd, args });
      const address = addressFor(cmd, message);
      if (address !== undefined) {
        const body = (await fetched(address)).body;
        if (body !== null) return body;
      }
      return bytesStream(String(await handler.postMessage(message)));
    },
    addressOf(cmd, args) {
      const address = addressFor(cmd, JSON.stringify({ cmd, args }));
      // A worker resolves a relative address against its script's, so the page's origin is named.
      return address === undefined ? undefined : new URL(address, globalThis.location.href).href;
    },
    async sendRecording(audio, extension, appendTo) {
      // The bytes go as buffers: the web view hands the program a Blob body only by reference,
      // which the program cannot read. The web view passes a request's whole body to the program
      // at once, so a large recording goes in parts of at most POST_LIMIT bytes, each appended.
      let path = appendTo;
      let at = 0;
      do {
        const query =
          path === undefined ? `extension=${encodeURIComponent(extension)}` : `path=${encodeURIComponent(path)}`;
        const reply = await fetch(`/__mv/temp-audio?${query}`, {
          method: 'POST',
          body: await audio.slice(at, at + POST_LIMIT).arrayBuffer(),
        });
        path = opened((await reply.json()) as Envelope) as string;
        at += POST_LIMIT;
      } while (at < audio.size);
      return path;
    },
  };
}

const missing: Transport = {
  call(cmd) {
    return Promise.reject(`Command ${cmd} cannot be called: the page runs outside the desktop program`);
  },
};

let current: Transport | undefined;

export function setTransport(t: Transport | undefined): void {
  current = t;
}

// How the transport sends a recording's bytes, when it can.
export function recordingSender():
  ((audio: Blob, extension: string, appendTo?: string) => Promise<string>) | undefined {
  const t = transport();
  return t.sendRecording?.bind(t);
}

// A text's UTF-8 bytes as a stream of one piece.
export function bytesStream(text: string): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode(text));
      controller.close();
    },
  });
}

// The address from which a worker can fetch a command's answer itself, when there is one.
export function answerAddress(cmd: string, args: Record<string, unknown>): string | undefined {
  return transport().addressOf?.(cmd, args);
}

// How the transport sends a command's answer as unread bytes, when it can.
export function bytesCaller():
  ((cmd: string, args: Record<string, unknown>) => Promise<ReadableStream<Uint8Array>>) | undefined {
  const t = transport();
  return t.callBytes?.bind(t);
}

export function transport(): Transport {
  if (current) return current;
  const native = nativeHandler();
  current = native ? webkitTransport(native) : missing;
  return current;
}
