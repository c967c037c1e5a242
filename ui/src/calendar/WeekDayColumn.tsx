import { type RefObject, useRef } from 'react';
import { measureElement, useVirtualizer } from '@tanstack/react-virtual';
import { cn } from '../foundation/cn';
import { AppointmentChip } from './AppointmentChip';
import { dayName, type CalendarAppointment } from './calendarMath';

export interface WeekDayColumnProps {
  day: Date;
  dayKey: string;
  isToday: boolean;
  // The day's appointments, in the order they are shown.
  list: CalendarAppointment[];
  // The week's scroll area, which all seven columns share.
  scrollRef: RefObject<HTMLDivElement | null>;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// From this many appointments a column draws only those in and near the view: a practice's busy
// days hold hundreds, and a week of them drawn whole holds the window still for most of a second.
const DRAWN_IN_PART_FROM = 40;
// Sizes before a chip is measured, with the space below it: with a time line, and without.
const TIMED_PX = 62;
const UNTIMED_PX = 46;
// The day's heading above the chips, before it is laid out.
const HEADING_PX = 52;

const chipKey = (a: CalendarAppointment, i: number) => `${a.patient}/${a.episode}/${a.filename}/${i}`;

// One day of the week view: its heading and its appointments.
export function WeekDayColumn({ day, dayKey, isToday, list, scrollRef, onOpen, onReschedule }: WeekDayColumnProps) {
  const chipsRef = useRef<HTMLDivElement>(null);
  const inPart = list.length >= DRAWN_IN_PART_FROM;
  // The virtualizer's functions are read afresh in every render of this (unmemoised) column.
  // eslint-disable-next-line react-hooks/incompatible-library -- see above
  const chips = useVirtualizer({
    enabled: inPart,
    count: list.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (i) => (list[i]?.timeLabel ? TIMED_PX : UNTIMED_PX),
    getItemKey: (i) => chipKey(list[i], i),
    // The chips begin below the day's heading within the shared scroll area.
    scrollMargin: chipsRef.current?.offsetTop ?? HEADING_PX,
    overscan: 4,
    // Without a measured viewport (before layout), a first screenful is drawn.
    initialRect: { width: 160, height: 700 },
    // A chip not laid out (no size of its own) counts at its estimate.
    measureElement: (el, entry, instance) =>
      measureElement(el, entry, instance) || instance.options.estimateSize(instance.indexFromElement(el)),
  });
  return (
    <div data-day={dayKey} className={cn('flex min-w-0 flex-col', isToday && 'bg-blue-50/60')}>
      <div className="border-b border-slate-200 py-1.5 text-center text-xs">
        <div className="text-slate-500">{dayName(day)}</div>
        <div className={cn('text-base', isToday ? 'font-semibold text-blue-700' : 'text-slate-800')}>
          {day.getDate()}
        </div>
      </div>
      {list.length === 0 ? (
        <div className="p-1 pt-3 text-center text-xs text-slate-300">—</div>
      ) : inPart ? (
        <div ref={chipsRef} className="relative m-1" style={{ height: chips.getTotalSize() }}>
          {chips.getVirtualItems().map((slot) => (
            <div
              key={slot.key}
              data-index={slot.index}
              ref={chips.measureElement}
              className="absolute left-0 right-0 top-0 pb-1"
              style={{ transform: `translateY(${slot.start - chips.options.scrollMargin}px)` }}
            >
              <AppointmentChip appt={list[slot.index]} onOpen={onOpen} onReschedule={onReschedule} />
            </div>
          ))}
        </div>
      ) : (
        <div className="space-y-1 p-1">
          {list.map((a, i) => (
            <AppointmentChip key={chipKey(a, i)} appt={a} onOpen={onOpen} onReschedule={onReschedule} />
          ))}
        </div>
      )}
    </div>
  );
}
