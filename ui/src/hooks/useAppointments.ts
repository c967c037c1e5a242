import { useCallback, useEffect, useRef, useState } from 'react';
import { listAppointments, listAppointmentsAddress, listAppointmentsBytes, type AppointmentEntry } from '../commands';
import { errorText, logger } from '../foundation';
import { answerSource, readAnswerBytes } from '../foundation/answerBytes';
import {
  groupByDay,
  readAppointmentDays,
  type CalendarAppointment,
  type DayRange,
  type AppointmentsEnd,
  type DaysPart,
} from '../foundation/appointmentDays';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';

export type AppointmentDays = ReadonlyMap<string, CalendarAppointment<AppointmentEntry>[]>;

export interface UseAppointmentsResult {
  // The appointments in hand by day ("YYYY-MM-DD"), each day's sorted by its minutes.
  byDay: AppointmentDays;
  // The whole list is being read.
  loading: boolean;
  // The days in view are not in hand yet (nothing of them has been read).
  viewLoading: boolean;
  error: string | null;
  reload: () => void;
}

// The appointments in hand and the days they cover: every day (a whole list, which a later read
// may still be replacing), or the ranges that the read `key` has asked for on their own.
interface Held {
  byDay: AppointmentDays;
  covered: 'all' | readonly DayRange[];
  key: string | null;
}

const nothingHeld: Held = { byDay: new Map(), covered: [], key: null };

function covers(held: Held, key: string, range: DayRange): boolean {
  if (held.covered === 'all') return true;
  return held.key === key && held.covered.some((r) => r.from <= range.from && r.to >= range.to);
}

// The days held with those of `range` replaced by `days`, the answer of the read `key` for that
// range. Ranges another read asked for (of another vault, perhaps) are let go.
function withRange(
  held: Held,
  key: string,
  range: DayRange,
  days: Map<string, CalendarAppointment<AppointmentEntry>[]>,
): Held {
  const kept = held.covered === 'all' || held.key === key;
  const byDay = new Map(kept ? held.byDay : []);
  for (const day of byDay.keys()) if (day >= range.from && day <= range.to) byDay.delete(day);
  for (const [day, list] of days) byDay.set(day, list);
  if (held.covered === 'all') return { ...held, byDay };
  return { byDay, covered: kept ? [...held.covered, range] : [range], key };
}

// Starts the worker that reads the answer's bytes; none where the page has no workers (tests).
function startWorker(): Worker | null {
  if (typeof Worker !== 'function') return null;
  return new Worker(new URL('../foundation/appointmentDays.worker.ts', import.meta.url), { type: 'module' });
}

const readAll = (text: string, end: AppointmentsEnd, send: (part: DaysPart) => void) =>
  readAppointmentDays(text, end.first, send);

// Reads all the vault's appointments and hands their days on to `receive`: off the page's
// thread where the answer has an address or comes as bytes (so that the page's thread only takes
// in finished parts), as values where it does not. Answers the function that stops the read.
function readAllDays(vaultPath: string, receive: (part: DaysPart) => void): () => void {
  const args = { vaultPath: vaultPathArg(vaultPath) };
  const source = answerSource(listAppointmentsAddress(args), () => listAppointmentsBytes(args));
  if (source !== undefined)
    return readAnswerBytes<AppointmentsEnd, DaysPart>(source, { first: null }, readAll, startWorker, receive);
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
// when the vault changes while it is open, and on reload(). `first` names the days in view (none:
// the view shows every day). When the calendar opens, the back end is asked for those days alone,
// which it answers in a small part of the whole list's time, and then for the whole list, read
// off the page's thread and taken in at once when it is all in. Days brought into view before
// then (another month) are asked for on their own in the same way. A reload, or another vault,
// keeps the list in hand until the whole new one is in. A failed read of the whole keeps the
// last list and says "Failed to load appointments: <reason>".
export function useAppointments(vaultPath: string, active: boolean, first?: DayRange): UseAppointmentsResult {
  const [round, setRound] = useState(0);
  const [held, setHeld] = useState<Held>(nothingHeld);
  // The read (round and vault) that has come in whole or failed, and its failure.
  const [settled, setSettled] = useState<{ key: string; error?: unknown } | null>(null);
  // The read whose whole list may be asked for: at once when the days in view need no read of
  // their own, else once that read is answered (the two would share the back end's time).
  const [wholeAsked, setWholeAsked] = useState<string | null>(null);
  const key = `${round}\n${vaultPath}`;
  const liveKey = useLatest(active ? key : null);
  const heldNow = useLatest(held);
  // The ranges being read, by read and range, so that a range is asked for once.
  const asking = useRef(new Set<string>());
  useResetOn(active ? vaultPath : null, (k) => {
    if (k !== null) return;
    if (held !== nothingHeld) setHeld(nothingHeld);
    if (settled !== null) setSettled(null);
    if (wholeAsked !== null) setWholeAsked(null);
  });

  // With every day in view, or a list in hand, the whole list is asked for at once.
  if (active && wholeAsked !== key && (first === undefined || held.covered === 'all')) setWholeAsked(key);
  const wholeIn = settled?.key === key;
  const from = first?.from;
  const to = first?.to;
  useEffect(() => {
    if (!active || wholeIn) return;
    const h = heldNow.current;
    if (from === undefined || to === undefined || h.covered === 'all') return;
    const range = { from, to };
    const asked = `${key}\n${from}\n${to}`;
    if (covers(h, key, range) || asking.current.has(asked)) return;
    asking.current.add(asked);
    // The answer is taken in while the same read goes on, even with other days in view by then.
    const answered = () => {
      asking.current.delete(asked);
      return liveKey.current === key;
    };
    listAppointments({ fromDate: from, toDate: to, vaultPath: vaultPathArg(vaultPath) }).then(
      (list) => {
        if (!answered()) return;
        setHeld((now) => withRange(now, key, range, groupByDay(list)));
        setWholeAsked(key);
      },
      (error: unknown) => {
        if (!answered()) return;
        // The whole list is read all the same, and says why it failed if it does.
        logger.warn('Failed to load the appointments in view:', error);
        setWholeAsked(key);
      },
    );
  }, [active, wholeIn, key, from, to, vaultPath, heldNow, liveKey]);

  const readWhole = active && wholeAsked === key;
  useEffect(() => {
    if (!readWhole) return;
    const days = new Map<string, CalendarAppointment<AppointmentEntry>[]>();
    return readAllDays(vaultPath, (part) => {
      if (part.kind === 'failed') {
        logger.error('Failed to load appointments:', part.error);
        setSettled({ key, error: part.error });
        return;
      }
      for (const [day, list] of part.days) days.set(day, list as CalendarAppointment<AppointmentEntry>[]);
      if (!part.last) return;
      setHeld({ byDay: days, covered: 'all', key });
      setSettled({ key });
    });
  }, [readWhole, vaultPath, key]);

  const reload = useCallback(() => setRound((r) => r + 1), []);
  const loading = active && !wholeIn;
  const inView = first === undefined ? held.covered === 'all' : covers(held, key, first);
  const failure = !loading && settled?.error !== undefined ? settled.error : undefined;
  return {
    byDay: held.byDay,
    loading,
    viewLoading: loading && !inView,
    error: failure === undefined ? null : `Failed to load appointments: ${errorText(failure)}`,
    reload,
  };
}
