import { useRef } from 'react';
import { dayKeyOf, untimedFirst, weekDays, type CalendarAppointment } from './calendarMath';
import { WeekDayColumn } from './WeekDayColumn';

export interface WeekViewProps {
  cursor: Date;
  today: Date;
  byDay: ReadonlyMap<string, CalendarAppointment[]>;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// Monday to Sunday of the cursor's week, one column per day, scrolled together.
export function WeekView({ cursor, today, byDay, onOpen, onReschedule }: WeekViewProps) {
  const todayKey = dayKeyOf(today);
  const scrollRef = useRef<HTMLDivElement>(null);
  return (
    <div ref={scrollRef} className="relative h-full overflow-auto" data-testid="week-view">
      <div className="grid min-h-full grid-cols-7 divide-x divide-slate-100">
        {weekDays(cursor).map((day) => {
          const key = dayKeyOf(day);
          return (
            <WeekDayColumn
              key={key}
              day={day}
              dayKey={key}
              isToday={key === todayKey}
              list={untimedFirst(byDay.get(key) ?? [])}
              scrollRef={scrollRef}
              onOpen={onOpen}
              onReschedule={onReschedule}
            />
          );
        })}
      </div>
    </div>
  );
}
