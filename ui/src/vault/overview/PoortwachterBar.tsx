import { cn } from '../../foundation/cn';
import { poortwachterMilestones, poortwachterPercent, poortwachterTone } from './workCapacity';

export interface PoortwachterBarProps {
  week: number;
}

const fill = { red: 'bg-red-500', amber: 'bg-amber-500', green: 'bg-emerald-500' };

// Progress through the two years of the Dutch sick-leave timeline, with its milestones.
export function PoortwachterBar({ week }: PoortwachterBarProps) {
  const tone = poortwachterTone(week);
  return (
    <div className="mt-2">
      <div className="relative h-3 rounded bg-slate-200" data-testid="poortwachter-bar">
        <div
          data-testid="poortwachter-fill"
          data-tone={tone}
          className={cn('h-3 rounded', fill[tone])}
          style={{ width: `${poortwachterPercent(week)}%` }}
        />
        {poortwachterMilestones.map((m) => (
          <span
            key={m.week}
            title={`Week ${m.week}: ${m.label}`}
            className="absolute top-0 h-3 w-0.5 bg-slate-700/60"
            style={{ left: `${(m.week / 104) * 100}%` }}
          />
        ))}
      </div>
      <div className="relative mt-0.5 h-4 text-[10px] text-slate-500">
        <span className="absolute" style={{ left: `${(6 / 104) * 100}%` }}>
          wk 6/8
        </span>
        <span className="absolute" style={{ left: `${(42 / 104) * 100}%` }}>
          wk 42
        </span>
        <span className="absolute" style={{ left: `${(88 / 104) * 100}%` }}>
          wk 88
        </span>
        <span className="absolute right-0">wk 104</span>
      </div>
    </div>
  );
}
