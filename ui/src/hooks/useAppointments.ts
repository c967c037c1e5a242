import { useCallback, useEffect, useRef, useState } from 'react';
import { listAppointments, listAppointmentsBytes, type AppointmentEntry } from '../commands';
import { errorText, logger } from '../foundation';
import { readAnswerBytes } from '../foundation/answerBytes';
import {
  groupByDay,
  readAppointmentDays,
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

const readFirst = (text: string, end: { first: DayRange }, send: (part: DaysPart) => void) =>
  readAppointmentDays(text, end.first, send);

// Reads the vault's appointments and hands their days on to `receive`: off the page's thread
// where the answer comes as bytes (the days of `first` before the others, so the page's thread
// only takes in finished parts), as values where it does not. Answers the function that stops
// the read.
function readDays(vaultPath: string, first: DayRange, receive: (part: DaysPart) => void): () => void {
  const args = { vaultPath: vaultPathArg(vaultPath) };
  const bytes = listAppointmentsBytes(args);
  if (bytes !== undefined)
    return readAnswerBytes<{ first: DayRange }, DaysPart>(bytes, { first }, readFirst, startWorker, receive);
  let live = true;
  listAppointments(args).then(
    (list) => live && receive({ kind: 'days', days: [...groupByDay(list)], last: true }),
    (error: unknown) => live && receive({ kind: 'failed', error }),
  );
  return () => {
    live = false;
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
