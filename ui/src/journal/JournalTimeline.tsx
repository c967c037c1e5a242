import type { TrackingEntry } from '../commands';
import { JournalEntryCard } from './JournalEntryCard';
import { dayHeading, layoutTimeline, relativeText, type TimelineDay } from './timeline';
import type { JournalNotify, JournalTracking } from './journalTypes';

export interface JournalTimelineProps {
  entries: TrackingEntry[];
  tracking: JournalTracking;
  today: string;
  onNotify: JournalNotify;
  onEdit: (entry: TrackingEntry) => void;
}

// Every journal entry by day: what is coming up, the next entry, and what already happened.
export function JournalTimeline({ entries, tracking, today, onNotify, onEdit }: JournalTimelineProps) {
  if (entries.length === 0) {
    return (
      <div className="py-8 text-center text-sm text-slate-500">
        <p className="font-medium text-slate-700">Nothing on the timeline yet.</p>
        <p>Add the next appointment, or something that already happened.</p>
      </div>
    );
  }
  const { upcoming, past, nextUp } = layoutTimeline(entries, today);

  const day = (d: TimelineDay<TrackingEntry>) => {
    const relative = relativeText(d.date, today);
    return (
      <section key={d.date} data-date={d.date} className="space-y-1.5">
        <h4 className="flex items-baseline gap-2 text-sm font-semibold text-slate-800">
          <span>{dayHeading(d.date, today)}</span>
          {relative && <span className="text-xs font-normal text-slate-500">{relative}</span>}
        </h4>
        {d.entries.map((e) => (
          <JournalEntryCard key={e.id} entry={e} tracking={tracking} onNotify={onNotify} onEdit={onEdit} />
        ))}
      </section>
    );
  };

  let nextUpText = '';
  if (nextUp) {
    const relative = relativeText(nextUp.date, today);
    nextUpText = `${nextUp.title} — ${dayHeading(nextUp.date, today)}${nextUp.time ? ` at ${nextUp.time}` : ''}${relative ? ` (${relative})` : ''}`;
  }

  return (
    <div className="space-y-4">
      {nextUp && (
        <div className="rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm" data-testid="next-up">
          <div className="text-xs font-semibold uppercase tracking-wide text-blue-700">Next up</div>
          <div className="text-blue-900">{nextUpText}</div>
        </div>
      )}
      {upcoming.length > 0 && (
        <div className="space-y-3" data-testid="coming-up">
          <h3 className="text-xs font-semibold uppercase tracking-wide text-slate-500">Coming up</h3>
          {upcoming.map(day)}
        </div>
      )}
      {past.length > 0 && (
        <div className="space-y-3" data-testid="already-happened">
          {upcoming.length > 0 && (
            <h3 className="text-xs font-semibold uppercase tracking-wide text-slate-500">Already happened</h3>
          )}
          {past.map(day)}
        </div>
      )}
    </div>
  );
}
