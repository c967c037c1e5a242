import { useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { Loader2, X } from 'lucide-react';
import type { TrackingEntry } from '../commands';
import { Button, IconButton } from '../components';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { timelineKinds } from './journalKinds';
import type { JournalNotify, JournalTracking } from './journalTypes';

export interface JournalEntryEditorProps {
  entry: TrackingEntry | null;
  tracking: JournalTracking;
  today: string;
  onClose: () => void;
  onNotify: JournalNotify;
}

const fieldClass =
  'mt-1 block w-full rounded-md border border-slate-300 px-2.5 py-1.5 text-sm font-normal focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

// Adds an entry to the timeline, or edits one (its kind stays).
export function JournalEntryEditor({ entry, tracking, today, onClose, onNotify }: JournalEntryEditorProps) {
  const [kind, setKind] = useState('appointment');
  // The date picked: none for a new entry until one is, and the form shows today's date meanwhile
  // (the new day's once the clock passes midnight, leaving what was typed as it is).
  const [chosenDate, setDate] = useState<string | null>(null);
  const [time, setTime] = useState('');
  const [title, setTitle] = useState('');
  const [detail, setDetail] = useState('');
  const [saving, setSaving] = useState(false);
  const date = chosenDate ?? today;

  useResetOn(entry, () => {
    setKind(entry?.kind ?? 'appointment');
    setDate(entry?.date ?? null);
    setTime(entry?.time ?? '');
    setTitle(entry?.title ?? '');
    setDetail(entry?.detail ?? '');
  });

  const save = async () => {
    if (!title.trim() || saving) return;
    setSaving(true);
    try {
      if (entry) {
        await tracking.updateEntry(entry.id, { date, time, title, detail });
        onNotify('Entry updated', 'success');
      } else {
        await tracking.addEntry({ date, time: time || null, kind, title, detail });
        onNotify('Added to the timeline', 'success');
      }
      onClose();
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      className="space-y-3 rounded-md border border-slate-200 bg-slate-50 p-3"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <div className="flex items-center">
        <h3 className="flex-1 text-sm font-semibold text-slate-800">{entry ? 'Edit entry' : 'Add to the timeline'}</h3>
        <IconButton
          variant="plain"
          title="Cancel"
          onClick={onClose}
          className="rounded p-1 text-slate-500 hover:bg-slate-200"
        >
          <X className="h-4 w-4" />
        </IconButton>
      </div>
      {entry ? (
        <p className="text-xs text-slate-500">Kind: {entry.kind}</p>
      ) : (
        <div className="flex flex-wrap gap-1.5" role="group" aria-label="Kind">
          {timelineKinds.map((k) => {
            const Icon = k.icon;
            return (
              <button
                key={k.id}
                type="button"
                aria-pressed={kind === k.id}
                onClick={() => setKind(k.id)}
                className={cn(
                  'inline-flex items-center gap-1 rounded-full border px-2.5 py-1 text-xs',
                  kind === k.id
                    ? cn('border-transparent ring-2 ring-blue-500', k.chipClass)
                    : 'border-slate-300 bg-white text-slate-700',
                )}
              >
                <Icon className="h-3.5 w-3.5" />
                {k.label}
              </button>
            );
          })}
        </div>
      )}
      <div className="flex gap-3">
        <label className="text-xs font-medium text-slate-600">
          Date
          <input type="date" value={date} onChange={(e) => setDate(e.target.value)} className={fieldClass} />
        </label>
        <label className="text-xs font-medium text-slate-600">
          Time (optional)
          <input type="time" value={time} onChange={(e) => setTime(e.target.value)} className={fieldClass} />
        </label>
      </div>
      <label className="block text-xs font-medium text-slate-600">
        What is it?
        <input
          type="text"
          value={title}
          placeholder="e.g. Oncologist — Dr Visser"
          onChange={(e) => setTitle(e.target.value)}
          className={fieldClass}
        />
      </label>
      <label className="block text-xs font-medium text-slate-600">
        Notes (optional)
        <textarea
          rows={3}
          value={detail}
          placeholder="Anything worth remembering about it."
          onChange={(e) => setDetail(e.target.value)}
          className={fieldClass}
        />
      </label>
      <div className="flex justify-end gap-2">
        <Button onClick={onClose}>Cancel</Button>
        <Button type="submit" variant="primary" disabled={!title.trim() || saving}>
          {saving && <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}
          {entry ? 'Save changes' : 'Add'}
        </Button>
      </div>
    </form>
  );
}
