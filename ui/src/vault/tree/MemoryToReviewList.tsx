import { Brain } from 'lucide-react';
import type { MemoryProposalItem } from '../../commands';
import { cn } from '../../foundation/cn';
import { personFolderDisplayName } from '../names';

export interface MemoryToReviewListProps {
  items: MemoryProposalItem[];
  onSelect?: (person: string) => void;
}

function stateOf(status: string): { label: string; title: string; tone: string } {
  if (status === 'synthesizing') return { label: 'working', title: 'Still synthesizing…', tone: 'text-blue-600' };
  if (status === 'failed') return { label: 'failed', title: 'Synthesis failed — click to retry', tone: 'text-red-600' };
  return { label: 'ready', title: 'Click to review the proposed memory update', tone: 'text-emerald-700' };
}

// The persons whose proposed memory update waits for review.
export function MemoryToReviewList({ items, onSelect }: MemoryToReviewListProps) {
  if (items.length === 0) return null;
  return (
    <section className="border-b border-slate-200 bg-violet-50/50 px-2 py-2" aria-label="Memory to review">
      <h3 className="mb-1 flex items-center gap-1 text-xs font-semibold uppercase tracking-wide text-slate-600">
        <Brain className="h-3.5 w-3.5" /> {`Memory to review · ${items.length}`}
      </h3>
      <ul>
        {items.map((item) => {
          const s = stateOf(item.status);
          return (
            <li key={item.patient}>
              <button
                type="button"
                title={s.title}
                onClick={() => onSelect?.(item.patient)}
                className="flex w-full items-center gap-2 rounded px-1 py-0.5 text-left text-sm hover:bg-white"
              >
                <span className="min-w-0 flex-1 truncate">{personFolderDisplayName(item.patient)}</span>
                <span className={cn('text-xs', s.tone)}>{s.label}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
