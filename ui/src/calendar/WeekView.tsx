import { cn } from '../foundation/cn';
import { AppointmentChip } from './AppointmentChip';
import { dayKeyOf, dayName, untimedFirst, weekDays, type CalendarAppointment } from './calendarMath';

export interface WeekViewProps {
  cursor: Date;
  today: Date;
  byDay: ReadonlyMap<string, CalendarAppointment[]>;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// Monday to Sunday of the cursor's week, one column per day.
export function WeekView({ cursor, today, byDay, onOpen, onReschedule }: WeekViewProps) {
  const todayKey = dayKeyOf(today);
  return (
    <div className="grid h-full grid-cols-7 divide-x divide-slate-100" data-testid="week-view">
      {weekDays(cursor).map((day) => {
        const key = dayKeyOf(day);
        const isToday = key === todayKey;
        const list = untimedFirst(byDay.get(key) ?? []);
        return (
          <div key={key} data-day={key} className={cn('flex min-w-0 flex-col', isToday && 'bg-blue-50/60')}>
            <div className="border-b border-slate-200 py-1.5 text-center text-xs">
              <div className="text-slate-500">{dayName(day)}</div>
              <div className={cn('text-base', isToday ? 'font-semibold text-blue-700' : 'text-slate-800')}>
                {day.getDate()}
              </div>
            </div>
            <div className="flex-1 space-y-1 overflow-auto p-1">
              {list.length === 0 ? (
                <div className="pt-2 text-center text-xs text-slate-300">—</div>
              ) : (
                list.map((a, i) => (
                  <AppointmentChip
                    key={`${a.patient}/${a.episode}/${a.filename}/${i}`}
                    appt={a}
                    onOpen={onOpen}
                    onReschedule={onReschedule}
                  />
                ))
              )}
            </div>
          </div>
        );
      })}
    </div>
  );
}
