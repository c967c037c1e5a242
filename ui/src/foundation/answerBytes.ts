// Reading a large answer of the back end off the page's main thread. Where the answer has an
// address, the worker fetches it itself: the page's thread never touches its bytes (handing tens
// of megabytes on to a worker piece by piece holds that thread for half a second). Otherwise the
// bytes go to the worker piece by piece as they arrive, untouched on the page's thread. The worker
// decodes them, and once the last has come reads the whole text and posts the result back in
// parts, each small enough to be rebuilt as objects on the page's thread in one short task.
// Without workers (tests) the same reading happens on the page's thread.

// Where the answer's bytes come from: an address to fetch, or the bytes as they arrive.
export type AnswerSource = { address: string } | { bytes: Promise<ReadableStream<Uint8Array>> };

// Where to read an answer from: its address where the bridge has one, else its bytes; none where
// the bridge answers values only.
export function answerSource(
  address: string | undefined,
  bytes: () => Promise<ReadableStream<Uint8Array>> | undefined,
): AnswerSource | undefined {
  if (address !== undefined) return { address };
  const stream = bytes();
  return stream === undefined ? undefined : { bytes: stream };
}

// What the page sends the worker: the address to fetch the answer from, or a piece of its bytes
// and their end; the address and the end come with what the reading needs besides the text.
export type AnswerBytes<End extends object> = ({ fetch: string } & End) | { bytes: Uint8Array } | ({ end: true } & End);

type Failed = { kind: 'failed'; error: unknown };

// A part as a reader hands it on: a failed read is one part of its own; the others say whether
// they are the last.
export type AnswerPart = { kind: 'failed'; error: unknown } | { kind: string; last: boolean };

// Reads the whole text of an answer (with what came with its end) and hands its parts to `send`.
export type AnswerReader<End extends object, Part extends AnswerPart> = (
  text: string,
  end: End,
  send: (part: Part) => void,
) => void;

// The body of the answer at `address`.
async function fetchedBody(address: string): Promise<ReadableStream<Uint8Array>> {
  const response = await fetch(address, { cache: 'no-store' });
  if (response.body === null) throw new Error(`The answer at ${address} has no body`);
  return response.body;
}

// Reads the answer from `source` with `read`: in the worker `startWorker` starts, or here when it
// starts none. `take` receives each part; it is called no more once the read is stopped.
// Answers the function that stops the read.
export function readAnswerBytes<End extends object, Part extends AnswerPart>(
  source: AnswerSource,
  end: End,
  read: AnswerReader<End, Part>,
  startWorker: () => Worker | null,
  take: (part: Part | Failed) => void,
): () => void {
  let live = true;
  let worker: Worker | null = null;
  const pass = (part: Part | Failed) => {
    if (!live) return;
    if (part.kind === 'failed' || ('last' in part && part.last)) worker?.terminate();
    take(part);
  };
  const failed = (error: unknown) => pass({ kind: 'failed', error });
  const started = () => {
    const w = startWorker();
    if (w !== null) {
      w.onmessage = (e: MessageEvent<Part | Failed>) => pass(e.data);
      w.onerror = (e) => failed(e.message || 'The answer could not be read');
    }
    return w;
  };
  const readAll = async (body: ReadableStream<Uint8Array>) => {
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
  // The worker starts at once: it is ready by the time the answer's first bytes come.
  worker = started();
  if ('address' in source) {
    if (worker !== null) worker.postMessage({ fetch: source.address, ...end } satisfies AnswerBytes<End>);
    else fetchedBody(source.address).then(readAll).catch(failed);
  } else source.bytes.then(readAll).catch(failed);
  return () => {
    live = false;
    worker?.terminate();
  };
}

// The worker's side: fetches the answer from its address, or takes the pieces of its bytes as the
// page sends them; decodes them as they come, and once the last has come reads the whole with
// `read` and posts its parts back.
export function serveAnswerBytes<End extends object, Part extends AnswerPart>(read: AnswerReader<End, Part>): void {
  const scope = self as unknown as {
    onmessage: ((e: MessageEvent<AnswerBytes<End>>) => void) | null;
    postMessage: (part: Part | Failed) => void;
  };
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  const post = (part: Part | Failed) => scope.postMessage(part);
  scope.onmessage = (e) => {
    const m = e.data;
    if ('fetch' in m) {
      fetchedText(m.fetch).then(
        (text) => read(text, m, post),
        (error: unknown) => post({ kind: 'failed', error: `The answer could not be read: ${String(error)}` }),
      );
      return;
    }
    if ('bytes' in m) {
      pieces.push(decoder.decode(m.bytes, { stream: true }));
      return;
    }
    pieces.push(decoder.decode());
    read(pieces.join(''), m, post);
    pieces.length = 0;
  };
}

// The text of the answer at `address`, decoded piece by piece as its bytes arrive.
async function fetchedText(address: string): Promise<string> {
  const reader = (await fetchedBody(address)).getReader();
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(decoder.decode(value, { stream: true }));
  }
  pieces.push(decoder.decode());
  return pieces.join('');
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
