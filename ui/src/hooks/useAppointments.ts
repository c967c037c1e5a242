import { useCallback, useEffect, useRef, useState } from 'react';
import { listAppointments, listAppointmentsBytes, type AppointmentEntry } from '../commands';
import { errorText, logger } from '../foundation';
import {
  groupByDay,
  readAppointmentDays,
  type AppointmentBytes,
  type CalendarAppointment,
  type DayRange,
  type DaysPart,
} from '../foundation/appointmentDays';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';

export type AppointmentDays = ReadonlyMap<string, CalendarAppointment<AppointmentEntry>[]>;

export interface UseAppointmentsResult {
  // The appointments in hand by day ("YYYY-MM-DD"), each day's sorted by its minutes.
  byDay: AppointmentDays;
  loading: boolean;
  error: string | null;
  reload: () => void;
}

const noDays: AppointmentDays = new Map();

// Starts the worker that reads the answer's bytes; none where the page has no workers (tests).
function startWorker(): Worker | null {
  if (typeof Worker !== 'function') return null;
  return new Worker(new URL('../foundation/appointmentDays.worker.ts', import.meta.url), { type: 'module' });
}

// Reads the vault's appointments and hands their days on to `receive`. The answer's bytes go to
// a worker piece by piece as they arrive, untouched here; the worker parses and groups them and
// sends the days of `first` before the others, so the page's thread only takes in finished
// parts. Without a bytes answer or workers the same reading happens here. Answers the function
// that stops the read.
function readDays(vaultPath: string, first: DayRange, receive: (part: DaysPart) => void): () => void {
  let live = true;
  let worker: Worker | null = null;
  const take = (part: DaysPart) => {
    if (!live) return;
    if (part.kind === 'failed' || part.last) worker?.terminate();
    receive(part);
  };
  const failed = (error: unknown) => take({ kind: 'failed', error });
  const args = { vaultPath: vaultPathArg(vaultPath) };
  const bytes = listAppointmentsBytes(args);
  if (bytes === undefined) {
    listAppointments(args).then((list) => take({ kind: 'days', days: [...groupByDay(list)], last: true }), failed);
  } else {
    const pass = async (body: ReadableStream<Uint8Array>) => {
      worker = startWorker();
      if (worker !== null) {
        worker.onmessage = (e: MessageEvent<DaysPart>) => take(e.data);
        worker.onerror = (e) => failed(e.message || 'The appointments could not be read');
      }
      const reader = body.getReader();
      const decoder = new TextDecoder();
      let text = '';
      for (;;) {
        const { done, value } = await reader.read();
        if (!live) return void reader.cancel();
        if (done) break;
        if (worker === null) text += decoder.decode(value, { stream: true });
        else worker.postMessage({ bytes: value } satisfies AppointmentBytes, [value.buffer]);
      }
      if (worker === null) readAppointmentDays(text + decoder.decode(), first, take);
      else worker.postMessage({ end: true, first } satisfies AppointmentBytes);
    };
    bytes.then(pass).catch(failed);
  }
  return () => {
    live = false;
    worker?.terminate();
  };
}

// The appointments of the vault for the calendar, read whenever the calendar opens (`active`),
// when the vault changes while it is open, and on reload(). `first` names the days in view,
// which come in first: the first read shows them, and each part after, as they arrive; a
// reload keeps the list in hand until the whole new one is in. A failed read keeps the last
// list and says "Failed to load appointments: <reason>".
export function useAppointments(vaultPath: string, active: boolean, first?: DayRange): UseAppointmentsResult {
  const [round, setRound] = useState(0);
  const [byDay, setByDay] = useState<AppointmentDays>(noDays);
  // The read (round and vault) that has come in whole or failed, and its failure.
  const [settled, setSettled] = useState<{ key: string; error?: unknown } | null>(null);
  const firstRef = useLatest(first);
  const inHand = useRef(false);
  useResetOn(active ? vaultPath : null, (k) => {
    if (k !== null) return;
    inHand.current = false;
    if (byDay !== noDays) setByDay(noDays);
    if (settled !== null) setSettled(null);
  });
  const key = `${round}\n${vaultPath}`;

  useEffect(() => {
    if (!active) return;
    const shownAsItCame = !inHand.current;
    const days = new Map<string, CalendarAppointment<AppointmentEntry>[]>();
    return readDays(vaultPath, firstRef.current ?? { from: '', to: '' }, (part) => {
      if (part.kind === 'failed') {
        logger.error('Failed to load appointments:', part.error);
        setSettled({ key, error: part.error });
        return;
      }
      for (const [day, list] of part.days) days.set(day, list as CalendarAppointment<AppointmentEntry>[]);
      if (shownAsItCame || part.last) {
        inHand.current = true;
        setByDay(new Map(days));
      }
      if (part.last) setSettled({ key });
    });
  }, [active, vaultPath, key, firstRef]);

  const reload = useCallback(() => setRound((r) => r + 1), []);
  const loading = active && settled?.key !== key;
  const failure = !loading && settled?.error !== undefined ? settled.error : undefined;
  return {
    byDay,
    loading,
    error: failure === undefined ? null : `Failed to load appointments: ${errorText(failure)}`,
    reload,
  };
}
