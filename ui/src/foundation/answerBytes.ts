// Reading a large answer of the back end off the page's main thread. The answer's bytes go to a
// worker piece by piece as they arrive, untouched on the page's thread; the worker decodes them,
// and once the last has come reads the whole text and posts the result back in parts, each small
// enough to be rebuilt as objects on the page's thread in one short task. Without workers (tests)
// the same reading happens on the page's thread.

// What the page sends the worker: a piece of the answer's bytes, or their end with what the
// reading needs besides the text.
export type AnswerBytes<End extends object> = { bytes: Uint8Array } | ({ end: true } & End);

// A part as a reader hands it on: a failed read is one part of its own; the others say whether
// they are the last.
export type AnswerPart = { kind: 'failed'; error: unknown } | { kind: string; last: boolean };

// Reads the whole text of an answer (with what came with its end) and hands its parts to `send`.
export type AnswerReader<End extends object, Part extends AnswerPart> = (
  text: string,
  end: End,
  send: (part: Part) => void,
) => void;

// Reads the answer `bytes` with `read`: in the worker `startWorker` starts, or here when it
// starts none. `take` receives each part; it is called no more once the read is stopped.
// Answers the function that stops the read.
export function readAnswerBytes<End extends object, Part extends AnswerPart>(
  bytes: Promise<ReadableStream<Uint8Array>>,
  end: End,
  read: AnswerReader<End, Part>,
  startWorker: () => Worker | null,
  take: (part: Part | { kind: 'failed'; error: unknown }) => void,
): () => void {
  let live = true;
  let worker: Worker | null = null;
  const pass = (part: Part | { kind: 'failed'; error: unknown }) => {
    if (!live) return;
    if (part.kind === 'failed' || ('last' in part && part.last)) worker?.terminate();
    take(part);
  };
  const failed = (error: unknown) => pass({ kind: 'failed', error });
  const readAll = async (body: ReadableStream<Uint8Array>) => {
    worker = startWorker();
    if (worker !== null) {
      worker.onmessage = (e: MessageEvent<Part>) => pass(e.data);
      worker.onerror = (e) => failed(e.message || 'The answer could not be read');
    }
    const reader = body.getReader();
    const decoder = new TextDecoder();
    let text = '';
    for (;;) {
      const { done, value } = await reader.read();
      if (!live) return void reader.cancel();
      if (done) break;
      if (worker === null) text += decoder.decode(value, { stream: true });
      else worker.postMessage({ bytes: value } satisfies AnswerBytes<End>, [value.buffer]);
    }
    if (worker === null) read(text + decoder.decode(), end, pass);
    else worker.postMessage({ end: true, ...end } satisfies AnswerBytes<End>);
  };
  bytes.then(readAll).catch(failed);
  return () => {
    live = false;
    worker?.terminate();
  };
}

// The worker's side: takes the pieces of the answer's bytes, decodes them as they come, and once
// the last has come reads the whole with `read` and posts its parts back.
export function serveAnswerBytes<End extends object, Part extends AnswerPart>(read: AnswerReader<End, Part>): void {
  const scope = self as unknown as {
    onmessage: ((e: MessageEvent<AnswerBytes<End>>) => void) | null;
    postMessage: (part: Part) => void;
  };
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  scope.onmessage = (e) => {
    const m = e.data;
    if ('bytes' in m) {
      pieces.push(decoder.decode(m.bytes, { stream: true }));
      return;
    }
    pieces.push(decoder.decode());
    read(pieces.join(''), m, (part) => scope.postMessage(part));
    pieces.length = 0;
  };
}

// Parses the text of an answer envelope ({"ok":true,"value":…} or {"ok":false,"error":…}):
// the value, or the failed part to send.
export function openEnvelope(
  text: string,
  what: string,
): { ok: true; value: unknown } | { ok: false; part: { kind: 'failed'; error: unknown } } {
  let envelope: { ok?: unknown; value?: unknown; error?: unknown };
  try {
    envelope = JSON.parse(text) as typeof envelope;
  } catch (e) {
    return { ok: false, part: { kind: 'failed', error: `The ${what} could not be read: ${String(e)}` } };
  }
  if (envelope.ok !== true) return { ok: false, part: { kind: 'failed', error: envelope.error ?? 'no answer' } };
  return { ok: true, value: envelope.value };
}

// A list parted as a reader hands it on.
export type ListPart = { kind: 'failed'; error: unknown } | { kind: 'items'; items: unknown[]; last: boolean };

// About this many items go in one part of a list.
export const ITEMS_PER_PART = 1500;

// Reads an answer whose value is a list and hands it on in parts of `perPart` items (one empty
// part for an empty list).
export function readListParts(text: string, what: string, send: (part: ListPart) => void, perPart = ITEMS_PER_PART) {
  const opened = openEnvelope(text, what);
  if (!opened.ok) return send(opened.part);
  const items = Array.isArray(opened.value) ? (opened.value as unknown[]) : [];
  let at = 0;
  do {
    const part = items.slice(at, at + perPart);
    at += perPart;
    send({ kind: 'items', items: part, last: at >= items.length });
  } while (at < items.length);
}
