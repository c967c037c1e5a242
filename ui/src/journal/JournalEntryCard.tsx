import { useState } from 'react';
import { FileText, Paperclip, Pencil } from 'lucide-react';
import type { TrackingEntry } from '../commands';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { kindOf } from './journalKinds';
import type { JournalNotify, JournalTracking } from './journalTypes';
import { DeleteRowButton } from './DeleteRowButton';
import { IconButton } from '../components/IconButton';

export interface JournalEntryCardProps {
  entry: TrackingEntry;
  tracking: JournalTracking;
  onNotify: JournalNotify;
  onEdit: (entry: TrackingEntry) => void;
}

// One entry of the timeline; files dropped on it become its attachments (the shell finds it by
// its "data-tracking-entry" attribute).
export function JournalEntryCard({ entry, tracking, onNotify, onEdit }: JournalEntryCardProps) {
  const [deleting, setDeleting] = useState(false);
  const kind = kindOf(entry.kind);
  const Icon = kind.icon;
  const summary = kind.summary ? kind.summary(entry.data) : '';

  const remove = async () => {
    setDeleting(true);
    try {
      await tracking.deleteEntry(entry.id);
    } catch (e) {
      onNotify(errorText(e), 'error');
      setDeleting(false);
    }
  };

  return (
    <article
      data-tracking-entry={entry.id}
      className="group flex gap-3 rounded-md border border-slate-200 bg-white px-3 py-2 shadow-sm"
    >
      <span
        title={kind.label}
        className={cn('mt-0.5 inline-flex h-7 w-7 shrink-0 items-center justify-center rounded-full', kind.chipClass)}
      >
        <Icon className="h-4 w-4" aria-label={kind.label} />
      </span>
      <div className="min-w-0 flex-1 text-sm">
        <div className="flex items-baseline gap-2">
          {entry.time && <span className="tabular-nums text-slate-500">{entry.time}</span>}
          <span className="font-medium text-slate-900">{entry.title}</span>
        </div>
        {summary && <div className="text-slate-600">{summary}</div>}
        {entry.detail && <div className="mt-0.5 whitespace-pre-wrap text-slate-600">{entry.detail}</div>}
        {entry.reportPath && (
          <div className="mt-1 flex items-center gap-1 text-xs text-slate-500">
            <FileText className="h-3.5 w-3.5" />
            <span className="truncate">{entry.reportPath}</span>
          </div>
        )}
        {entry.attachments.length > 0 && (
          <ul className="mt-1 flex flex-wrap gap-1.5">
            {entry.attachments.map((name) => (
              <li
                key={name}
                title={name}
                className="flex max-w-[16rem] items-center gap-1 rounded bg-slate-100 px-1.5 py-0.5 text-xs text-slate-600"
              >
                <Paperclip className="h-3 w-3 shrink-0" />
                <span className="truncate">{name}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="flex shrink-0 items-start gap-0.5 opacity-60 group-hover:opacity-100">
        <IconButton
          variant="plain"
          title="Edit this entry"
          onClick={() => onEdit(entry)}
          className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800"
        >
          <Pencil className="h-4 w-4" />
        </IconButton>
        <DeleteRowButton
          label="Delete this entry"
          busy={deleting}
          onClick={() => void remove()}
          className="text-slate-500"
        />
      </div>
    </article>
  );
}
