import { useCallback, useEffect, useRef, useState } from 'react';
import { leaseSharedReads, onBackendEvent, readTick, type BackendEvents } from '../commands';
import { logger } from '../foundation/logger';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';

export interface CommandAnswer<T> {
  // The answer for the current key; undefined while none has come, when the key is null and
  // when the command failed (unless the last answer is kept).
  value: T | undefined;
  // Why the command failed for the current key; undefined otherwise.
  error: unknown;
  // An answer for the current key (first or reloaded) is on its way.
  loading: boolean;
  // Asks again for the current key; the answer in hand stays until the new one comes.
  reload: () => void;
  // As reload, for a caller that waits: resolves once the new answer (or failure) is in hand, or
  // was dropped because the key changed.
  reloaded: () => Promise<void>;
  // Changes the answer in hand (after a change made here), without asking again.
  update: (change: (value: T) => T) => void;
}

export interface CommandAnswerOptions {
  // Back-end events after which the command is asked again.
  reloadOn?: readonly (keyof BackendEvents)[];
  // The last answer stays in hand when the key changes and when asking again fails, until a new
  // answer replaces it (a list that should not blink away while it is read again).
  keep?: boolean;
}

interface Held<T> {
  key: string;
  round: number;
  failed: boolean;
  value?: T;
  error?: unknown;
}

// The answer of a back-end command for `key` (null: nothing to ask, and the answer in hand is
// let go). `load` asks; it is called again whenever the key changes, on reload() and on each
// of the named back-end events. An answer that arrives after its key was left (or after a
// newer request) is dropped. The commands `load` calls at once are read through the shared
// cache: every view asking the same command with the same arguments shares one request and one
// answer, held while some view holds it; a reload takes only an answer asked after it.
export function useCommandAnswer<T>(
  key: string | null,
  load: () => Promise<T>,
  { reloadOn = [], keep = false }: CommandAnswerOptions = {},
): CommandAnswer<T> {
  const [round, setRound] = useState(0);
  // The newest round asked for, and the reloads waiting for an answer of theirs.
  const asked = useRef(0);
  // When the newest reload was asked (on the shared cache's clock).
  const freshSince = useRef(0);
  const waiting = useRef<{ round: number; done: () => void }[]>([]);
  const [held, setHeld] = useState<Held<T> | null>(null);
  // The last answer, for a hook that keeps it.
  const [last, setLast] = useState<{ value: T } | null>(null);
  const loadRef = useLatest(load);
  // Nothing is held across a pause: asking again after a null key starts afresh.
  useResetOn(key, (k) => {
    if (k !== null) return;
    if (held !== null) setHeld(null);
    if (last !== null) setLast(null);
  });

  useEffect(() => {
    const settle = () => {
      const [due, rest] = [
        waiting.current.filter((w) => w.round <= round),
        waiting.current.filter((w) => w.round > round),
      ];
      waiting.current = rest;
      for (const w of due) w.done();
    };
    if (key === null) {
      settle();
      return;
    }
    let live = true;
    const lease = leaseSharedReads(freshSince.current);
    lease
      .run(() => loadRef.current())
      .then(
        (value) => {
          if (!live) return;
          setHeld({ key, round, failed: false, value });
          setLast({ value });
          settle();
        },
        (error: unknown) => {
          if (!live) return;
          setHeld({ key, round, failed: true, error });
          settle();
        },
      );
    return () => {
      live = false;
      lease.release();
      settle();
    };
  }, [key, round, loadRef]);

  const events = reloadOn.join('\n');
  useEffect(() => {
    if (events === '') return;
    let active = true;
    const stops: (() => void)[] = [];
    for (const event of events.split('\n') as (keyof BackendEvents)[]) {
      onBackendEvent(event, () => {
        if (!active) return;
        freshSince.current = readTick();
        setRound((asked.current += 1));
      })
        .then((stop) => (active ? stops.push(stop) : stop()))
        .catch((e: unknown) => logger.warn(`Could not listen to "${event}":`, e));
    }
    return () => {
      active = false;
      for (const stop of stops) stop();
    };
  }, [events]);

  const reloaded = useCallback(
    () =>
      new Promise<void>((done) => {
        asked.current += 1;
        freshSince.current = readTick();
        waiting.current.push({ round: asked.current, done });
        setRound(asked.current);
      }),
    [],
  );
  const reload = useCallback(() => void reloaded(), [reloaded]);
  const update = useCallback((change: (value: T) => T) => {
    setHeld((h) => (h && !h.failed ? { ...h, value: change(h.value as T) } : h));
    setLast((l) => (l ? { value: change(l.value) } : l));
  }, []);
  const mine = key !== null && held?.key === key ? held : null;
  const value = mine && !mine.failed ? mine.value : undefined;
  return {
    value: keep && key !== null && value === undefined ? last?.value : value,
    error: mine?.failed ? mine.error : undefined,
    loading: key !== null && (mine === null || mine.round !== round),
    reload,
    reloaded,
    update,
  };
}
