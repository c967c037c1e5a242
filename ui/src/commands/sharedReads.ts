// Answers of reads shared by every view that asks: keyed by command and arguments, one request
// in flight per key, and held only while some view holds it. A view reads through a lease: the
// commands its load calls at once (before its first await) go through the cache, and the lease
// holds their answers until it is released. Calls made outside a lease go straight through.

interface Entry {
  answer: Promise<unknown>;
  // When the request was sent (on the clock below); a failed one counts as never asked, so the
  // next asker tries again.
  asked: number;
  holders: number;
}

const entries = new Map<string, Entry>();
// A count, not a time: every request and every reload request takes the next tick, so "sent
// after the reload was asked" is a plain comparison.
let clock = 0;
// The moment a reload is asked: a lease that reads fresh from here on takes no answer of a
// request sent before it.
export function readTick(): number {
  clock += 1;
  return clock;
}

export interface Lease {
  // Runs `load`, sharing the answers of the commands it calls at once.
  run<T>(load: () => Promise<T>): Promise<T>;
  // Lets go of every answer this lease holds; one nobody holds any more is dropped.
  release(): void;
}

interface Reader {
  readonly freshSince: number;
  readonly held: Entry[];
  released: boolean;
}

// The reader whose load is running now (the part of a load before its first await is
// synchronous, so loads never overlap here).
let reading: Reader | null = null;

// A lease whose reads take only answers of requests sent at or after `freshSince` (0: any
// answer in hand).
export function leaseSharedReads(freshSince = 0): Lease {
  const reader: Reader = { freshSince, held: [], released: false };
  return {
    run(load) {
      const outer = reading;
      reading = reader;
      try {
        return load();
      } finally {
        reading = outer;
      }
    },
    release() {
      if (reader.released) return;
      reader.released = true;
      for (const entry of reader.held) {
        entry.holders -= 1;
        // Dropped a moment later, so a view that lets go and takes hold again in the same turn
        // (a reload, an effect run twice) keeps the answer.
        if (entry.holders === 0) queueMicrotask(() => dropUnheld(entry));
      }
      reader.held.length = 0;
    },
  };
}

function dropUnheld(entry: Entry): void {
  if (entry.holders !== 0) return;
  for (const [key, e] of entries) if (e === entry) entries.delete(key);
}

// The answer of `cmd` with `args`: through the cache when a lease is reading, else `ask()`.
export function sharedRead<T>(cmd: string, args: unknown, ask: () => Promise<T>): Promise<T> {
  const reader = reading;
  if (!reader || reader.released) return ask();
  const key = `${cmd}\n${JSON.stringify(args ?? null)}`;
  let entry = entries.get(key);
  if (!entry || entry.asked < reader.freshSince) {
    const answer: Promise<unknown> = ask();
    const asked = readTick();
    if (entry) {
      entry.answer = answer;
      entry.asked = asked;
    } else {
      entry = { answer, asked, holders: 0 };
      entries.set(key, entry);
    }
    const sent = entry;
    answer.catch(() => {
      if (sent.answer === answer) sent.asked = -1;
    });
  }
  entry.holders += 1;
  reader.held.push(entry);
  return entry.answer as Promise<T>;
}

// How many answers are held now (for tests of the cache's lifetime).
export function sharedReadCount(): number {
  return entries.size;
}
