import { useMemo, useRef } from 'react';
import { measureElement, useVirtualizer } from '@tanstack/react-virtual';
import { CalendarClock } from 'lucide-react';
import { cn } from '../foundation/cn';
import {
  addDays,
  agendaHeading,
  appointmentCount,
  appointmentId,
  dayKeyOf,
  type CalendarAppointment,
} from './calendarMath';

export interface AgendaViewProps {
  today: Date;
  byDay: ReadonlyMap<string, CalendarAppointment[]>;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// A day's appointments are drawn this many at a time: a practice's vault holds years of days
// with hundreds of appointments each, of which only the parts in view are drawn.
const PART = 20;
// Sizes before a part is measured: a heading, an appointment row, the space after a day.
const HEADING_PX = 28;
const ROW_PX = 33;
const DAY_GAP_PX = 16;

interface DayPart {
  day: string;
  // Where the part begins among the day's appointments.
  from: number;
  first: boolean;
  last: boolean;
  list: CalendarAppointment[];
}

function dayParts(byDay: ReadonlyMap<string, CalendarAppointment[]>): DayPart[] {
  const parts: DayPart[] = [];
  for (const day of [...byDay.keys()].sort()) {
    const list = byDay.get(day) ?? [];
    for (let i = 0; i < list.length; i += PART)
      parts.push({ day, from: i, first: i === 0, last: i + PART >= list.length, list: list.slice(i, i + PART) });
  }
  return parts;
}

// Every day with an appointment, past and future, in date order.
export function AgendaView({ today, byDay, onOpen, onReschedule }: AgendaViewProps) {
  const todayKey = dayKeyOf(today);
  const tomorrowKey = dayKeyOf(addDays(today, 1));
  const parts = useMemo(() => dayParts(byDay), [byDay]);
  const scrollRef = useRef<HTMLDivElement>(null);
  // The virtualizer's functions are read afresh in every render of this (unmemoised) list.
  // eslint-disable-next-line react-hooks/incompatible-library -- see above
  const rows = useVirtualizer({
    count: parts.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (i) =>
      (parts[i].first ? HEADING_PX : 0) + parts[i].list.length * ROW_PX + (parts[i].last ? DAY_GAP_PX : 0),
    getItemKey: (i) => `${parts[i].day}:${parts[i].from}`,
    overscan: 2,
    // Without a measured viewport (before layout), a first screenful is drawn.
    initialRect: { width: 1000, height: 700 },
    // A part not laid out (no size of its own) counts at its estimate.
    measureElement: (el, entry, instance) =>
      measureElement(el, entry, instance) || instance.options.estimateSize(instance.indexFromElement(el)),
  });
  if (parts.length === 0) return <div className="p-6 text-center text-sm text-slate-500">No appointments yet.</div>;
  return (
    <div ref={scrollRef} className="h-full overflow-auto p-3" data-testid="agenda-view">
      <div style={{ height: rows.getTotalSize(), position: 'relative' }}>
        {rows.getVirtualItems().map((slot) => {
          const { day: key, first, last, list } = parts[slot.index];
          const count = byDay.get(key)?.length ?? 0;
          return (
            <section
              key={slot.key}
              data-day={key}
              data-index={slot.index}
              ref={rows.measureElement}
              style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${slot.start}px)` }}
              className={cn(key < todayKey && 'opacity-60', last && 'pb-4')}
            >
              {first && (
                <h3 className="mb-1 flex items-baseline gap-2 text-sm font-semibold text-slate-800">
                  <span>{agendaHeading(key)}</span>
                  {key === todayKey && (
                    <span className="rounded bg-blue-100 px-1.5 text-xs font-medium text-blue-700">Today</span>
                  )}
                  {key === tomorrowKey && (
                    <span className="rounded bg-slate-100 px-1.5 text-xs font-medium text-slate-600">Tomorrow</span>
                  )}
                  <span className="text-xs font-normal text-slate-500">{appointmentCount(count)}</span>
                </h3>
              )}
              <ul
                className={cn(
                  'divide-y divide-slate-100 border-x border-slate-200',
                  first ? 'rounded-t-md border-t' : 'border-t border-t-slate-100',
                  last && 'rounded-b-md border-b',
                )}
              >
                {list.map((a, i) => (
                  <li key={`${appointmentId(a)}/${i}`} className="group flex items-center gap-3 px-3 py-1.5 text-sm">
                    <span className="w-12 shrink-0 tabular-nums text-slate-500">{a.timeLabel || '—'}</span>
                    <button
                      type="button"
                      onClick={() => onOpen(a)}
                      className="min-w-0 flex-1 text-left hover:text-blue-700 focus:outline-none focus-visible:underline"
                    >
                      <span className="font-medium">{a.patientLabel}</span>{' '}
                      <span className="text-slate-500">
                        {a.specialty}
                        {a.title ? ` · ${a.title}` : ''}
                      </span>
                    </button>
                    <button
                      type="button"
                      onClick={() => onReschedule(a)}
                      className="invisible inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-xs text-slate-600 hover:bg-slate-100 focus:visible group-hover:visible"
                    >
                      <CalendarClock className="h-3.5 w-3.5" />
                      Reschedule
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          );
        })}
      </div>
    </div>
  );
}
