import { cn } from '../foundation/cn';

export interface CategoryPillsProps {
  categories: string[];
  value: string | null;
  onChange: (category: string | null) => void;
}

// "All" followed by each category; the current filter is highlighted. Nothing when there are no
// categories.
export function CategoryPills({ categories, value, onChange }: CategoryPillsProps) {
  if (categories.length === 0) return null;
  const pill = (label: string, active: boolean, choose: () => void) => (
    <button
      key={label}
      type="button"
      aria-pressed={active}
      onClick={choose}
      className={cn(
        'rounded-full border px-2 py-0.5 text-[11px] leading-4 transition-colors',
        active
          ? 'border-blue-600 bg-blue-600 text-white'
          : 'border-slate-300 bg-white text-slate-600 hover:border-slate-400 hover:text-slate-800',
      )}
    >
      {label}
    </button>
  );
  return (
    <div className="flex flex-wrap gap-1" role="group" aria-label="Categories">
      {pill('All', value === null, () => onChange(null))}
      {categories.map((c) => pill(c, value === c, () => onChange(c)))}
    </div>
  );
}
