import { useMemo, useState } from 'react';
import { Loader2, X } from 'lucide-react';
import type { TrackingEntry } from '../commands';
import { Button, IconButton } from '../components';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { SymptomTable } from './SymptomTable';
import {
  checkInSummary,
  formRows,
  lastCheckInText,
  readCheckIn,
  severities,
  symptomKeyFromText,
  symptomLabel,
} from './symptoms';
import type { JournalPanelProps } from './journalTypes';
import { DeleteRowButton } from './DeleteRowButton';
import { useEntryRemoval } from './useEntryRemoval';

function byDateThenCreated(a: TrackingEntry, b: TrackingEntry): number {
  return a.date === b.date ? a.createdAt - b.createdAt : a.date < b.date ? -1 : 1;
}

// A weekly check-in of how strongly each symptom was felt, with a table over time.
export function SymptomCheckInPanel({ entries, tracking, today, onNotify }: JournalPanelProps) {
  const [formOpen, setFormOpen] = useState(false);
  const [levels, setLevels] = useState<Record<string, number>>({});
  const [added, setAdded] = useState<string[]>([]);
  const [extra, setExtra] = useState('');
  const [note, setNote] = useState('');
  const [saving, setSaving] = useState(false);
  const { busyId, remove } = useEntryRemoval(tracking, onNotify);

  const checkIns = useMemo(() => entries.filter((e) => e.kind === 'symptoms').sort(byDateThenCreated), [entries]);
  const parsed = useMemo(() => checkIns.map((c) => readCheckIn(c.data)), [checkIns]);
  const rows = useMemo(
    () =>
      formRows(
        parsed.flatMap((p) => Object.keys(p.scores)),
        added,
      ),
    [parsed, added],
  );
  const last = checkIns[checkIns.length - 1];

  const clearForm = () => {
    setFormOpen(false);
    setLevels({});
    setAdded([]);
    setExtra('');
    setNote('');
  };

  const addRow = () => {
    const key = symptomKeyFromText(extra);
    if (!key) return;
    if (!rows.includes(key)) setAdded((a) => [...a, key]);
    setExtra('');
  };

  const save = async () => {
    if (saving) return;
    setSaving(true);
    try {
      const scores: Record<string, number> = {};
      for (const key of rows) scores[key] = levels[key] ?? 0;
      await tracking.addEntry({
        date: today,
        kind: 'symptoms',
        title: 'Symptom check-in',
        data: { scores, note: note.trim() },
      });
      clearForm();
      onNotify('Check-in saved', 'success');
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setSaving(false);
    }
  };

  const lastText = last ? lastCheckInText(last.date, today) : '';

  return (
    <div className="space-y-4">
      <div className="flex items-center gap-3">
        {!formOpen && (
          <Button variant="primary" onClick={() => setFormOpen(true)}>
            How has this week been?
          </Button>
        )}
        {lastText && <span className="text-sm text-slate-500">{lastText}</span>}
      </div>

      {formOpen && (
        <section className="space-y-3 rounded-md border border-slate-200 bg-slate-50 p-3" aria-label="This week">
          <div className="flex items-center">
            <h3 className="flex-1 text-sm font-semibold text-slate-800">This week</h3>
            <IconButton
              variant="plain"
              title="Cancel"
              onClick={clearForm}
              className="rounded p-1 text-slate-500 hover:bg-slate-200"
            >
              <X className="h-4 w-4" />
            </IconButton>
          </div>
          <p className="text-sm text-slate-600">
            Everything starts at <strong>None</strong> — only tap what has actually been a problem.
          </p>
          <div className="space-y-1">
            {rows.map((key) => {
              const label = symptomLabel(key);
              const chosen = levels[key] ?? 0;
              return (
                <div key={key} className="flex items-center gap-2" data-symptom={key}>
                  <span className="w-44 shrink-0 text-sm text-slate-700">{label}</span>
                  {severities.map((s) => (
                    <button
                      key={s.level}
                      type="button"
                      title={s.name}
                      aria-label={`${label}: ${s.name}`}
                      aria-pressed={chosen === s.level}
                      onClick={() => setLevels((l) => ({ ...l, [key]: s.level }))}
                      className={cn(
                        'h-7 w-7 rounded-full border text-xs font-semibold',
                        s.className,
                        chosen === s.level ? 'ring-2 ring-blue-500 ring-offset-1' : 'opacity-60 hover:opacity-100',
                      )}
                    >
                      {s.level}
                    </button>
                  ))}
                </div>
              );
            })}
          </div>
          <div className="flex flex-wrap gap-3 text-xs text-slate-500">
            {severities.map((s) => (
              <span key={s.level}>
                <span className={cn('mr-1 inline-block rounded-full border px-1.5', s.className)}>{s.level}</span>
                {s.name}
              </span>
            ))}
          </div>
          <div className="flex gap-2">
            <input
              type="text"
              value={extra}
              placeholder="Something else? e.g. night sweats"
              onChange={(e) => setExtra(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  addRow();
                }
              }}
              className="min-w-0 flex-1 rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none"
            />
            <Button size="sm" disabled={!extra.trim()} onClick={addRow}>
              Add
            </Button>
          </div>
          <label className="block text-xs font-medium text-slate-600">
            Anything worth explaining? (optional)
            <textarea
              rows={2}
              value={note}
              placeholder="e.g. the sickness was worst on the two days after chemo"
              onChange={(e) => setNote(e.target.value)}
              className="mt-1 block w-full rounded-md border border-slate-300 px-2.5 py-1.5 text-sm font-normal focus:border-blue-500 focus:outline-none"
            />
          </label>
          <Button variant="primary" disabled={saving} onClick={() => void save()}>
            {saving && <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}
            Save check-in
          </Button>
        </section>
      )}

      {checkIns.length === 0 && !formOpen && (
        <div className="py-4 text-center text-sm text-slate-500">
          <p className="font-medium text-slate-700">No check-ins yet.</p>
          <p>Once a week is plenty — it is the pattern over time that is useful.</p>
        </div>
      )}

      <SymptomTable checkIns={checkIns} parsed={parsed} />

      {checkIns.length > 0 && (
        <section>
          <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Check-ins</h3>
          <ul className="space-y-1.5">
            {[...checkIns].reverse().map((c) => {
              const data = readCheckIn(c.data);
              return (
                <li
                  key={c.id}
                  className="flex items-start gap-2 rounded-md border border-slate-200 bg-white px-3 py-2 text-sm"
                >
                  <div className="min-w-0 flex-1">
                    <div className="flex gap-2">
                      <span className="tabular-nums text-slate-500">{c.date}</span>
                      <span className="text-slate-800">{checkInSummary(c.data)}</span>
                    </div>
                    {data.note && <p className="mt-0.5 text-slate-600">{data.note}</p>}
                  </div>
                  <DeleteRowButton label="Delete this check-in" busy={busyId === c.id} onClick={() => void remove(c)} />
                </li>
              );
            })}
          </ul>
        </section>
      )}
    </div>
  );
}
