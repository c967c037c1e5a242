import { CalendarClock } from 'lucide-react';
import { cn } from '../foundation/cn';
import { addDays, agendaHeading, appointmentCount, dayKeyOf, type CalendarAppointment } from './calendarMath';

export interface AgendaViewProps {
  today: Date;
  byDay: ReadonlyMap<string, CalendarAppointment[]>;
  onOpen: (appt: CalendarAppointment) => void;
  onReschedule: (appt: CalendarAppointment) => void;
}

// Every day with an appointment, past and future, in date order.
export function AgendaView({ today, byDay, onOpen, onReschedule }: AgendaViewProps) {
  const todayKey = dayKeyOf(today);
  const tomorrowKey = dayKeyOf(addDays(today, 1));
  const days = [...byDay.keys()].sort();
  if (days.length === 0) return <div className="p-6 text-center text-sm text-slate-500">No appointments yet.</div>;
  return (
    <div className="space-y-4 p-3" data-testid="agenda-view">
      {days.map((key) => {
        const list = byDay.get(key) ?? [];
        return (
          <section key={key} data-day={key} className={cn(key < todayKey && 'opacity-60')}>
            <h3 className="mb-1 flex items-baseline gap-2 text-sm font-semibold text-slate-800">
              <span>{agendaHeading(key)}</span>
              {key === todayKey && (
                <span className="rounded bg-blue-100 px-1.5 text-xs font-medium text-blue-700">Today</span>
              )}
              {key === tomorrowKey && (
                <span className="rounded bg-slate-100 px-1.5 text-xs font-medium text-slate-600">Tomorrow</span>
              )}
              <span className="text-xs font-normal text-slate-500">{appointmentCount(list.length)}</span>
            </h3>
            <ul className="divide-y divide-slate-100 rounded-md border border-slate-200">
              {list.map((a, i) => (
                <li
                  key={`${a.patient}/${a.episode}/${a.filename}/${i}`}
                  className="group flex items-center gap-3 px-3 py-1.5 text-sm"
                >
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
  );
}
