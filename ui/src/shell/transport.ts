// How a call reaches the desktop program. In the program the web view offers a script message
// handler "mv" whose postMessage answers with a promise of a JSON text; unit tests inject their
// own transport with setTransport.

export interface Transport {
  // Resolves with the command's result, rejects with its error value (an object with "type" and
  // "message" from a command body, or a plain text from the shell).
  call(cmd: string, args: Record<string, unknown>): Promise<unknown>;
}

interface NativeHandler {
  postMessage(message: string): Promise<unknown>;
}

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

function nativeHandler(): NativeHandler | undefined {
  const w = globalThis as { webkit?: { messageHandlers?: Record<string, NativeHandler | undefined> } };
  return w.webkit?.messageHandlers?.mv;
}

// The transport of the desktop program.
export function webkitTransport(handler: NativeHandler): Transport {
  return {
    async call(cmd, args) {
      const reply = await handler.postMessage(JSON.stringify({ cmd, args }));
      const envelope = JSON.parse(String(reply)) as Envelope;
      if (envelope.ok) return envelope.value;
      throw envelope.error;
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

export function transport(): Transport {
  if (current) return current;
  const native = nativeHandler();
  current = native ? webkitTransport(native) : missing;
  return current;
}
