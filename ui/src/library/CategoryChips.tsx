import { cn } from '../foundation/cn';

export interface CategoryChipsProps {
  categories: readonly string[];
  selected: readonly string[];
  onToggle: (category: string) => void;
}

// One chip per library category, highlighted when the item has it; a click toggles it.
export function CategoryChips({ categories, selected, onToggle }: CategoryChipsProps) {
  return (
    <div className="flex flex-wrap gap-1">
      {categories.map((c) => {
        const on = selected.includes(c);
        return (
          <button
            key={c}
            type="button"
            aria-pressed={on}
            onClick={() => onToggle(c)}
            className={cn(
              'rounded-full border px-2 py-0.5 text-[11px] focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
              on
                ? 'border-blue-300 bg-blue-100 text-blue-800'
                : 'border-slate-200 bg-white text-slate-600 hover:bg-slate-50',
            )}
          >
            {c}
          </button>
        );
      })}
    </div>
  );
}
