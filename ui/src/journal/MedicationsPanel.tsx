import { useMemo, useState } from 'react';
import { AlertTriangle, Loader2, Plus, X } from 'lucide-react';
import type { Medication } from '../commands';
import { Button, IconButton } from '../components';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { MedicationListEditor } from './MedicationListEditor';
import {
  capitalise,
  changeLabel,
  changeTitle,
  confirmationText,
  disagreements,
  medicationActions,
  newestFirst,
  readMedicationChange,
  type MedicationAction,
} from './medications';
import type { JournalPanelProps } from './journalTypes';
import { DeleteRowButton } from './DeleteRowButton';
import { useEntryRemoval } from './useEntryRemoval';

const fieldClass =
  'rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

// The medicines taken now, when that list was last confirmed, and every recorded change.
export function MedicationsPanel({ entries, tracking, today, onNotify }: JournalPanelProps) {
  const [editing, setEditing] = useState<Medication[] | null>(null);
  const [recording, setRecording] = useState(false);
  const [action, setAction] = useState<MedicationAction>('started');
  const [drug, setDrug] = useState('');
  const [dose, setDose] = useState('');
  const [date, setDate] = useState(today);
  const [working, setWorking] = useState(false);
  const { busyId, remove: removeChange } = useEntryRemoval(tracking, onNotify);

  const changes = useMemo(() => newestFirst(entries.filter((e) => e.kind === 'medication')), [entries]);
  const list = tracking.medications;
  const problems = disagreements(
    changes,
    list.map((m) => m.name),
  );
  const confirmation = confirmationText(tracking.medicationsConfirmedAt, today);

  const resetChange = () => {
    setAction('started');
    setDate(today);
    setDrug('');
    setDose('');
    setRecording(false);
  };

  const withWork = async (op: () => Promise<unknown>, success: string, after?: () => void) => {
    setWorking(true);
    try {
      await op();
      after?.();
      onNotify(success, 'success');
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setWorking(false);
    }
  };

  return (
    <div className="space-y-5">
      {problems.length > 0 && (
        <div role="alert" className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900">
          <div className="flex items-center gap-1.5 font-semibold">
            <AlertTriangle className="h-4 w-4" />
            The list and the recorded changes do not agree
          </div>
          <ul className="mt-1 list-disc pl-6">
            {problems.map((p) => (
              <li key={`${p.drug}:${p.message}`}>
                <strong>{p.drug}</strong> — {p.message}
              </li>
            ))}
          </ul>
        </div>
      )}

      <section>
        <h3 className="text-sm font-semibold text-slate-800">Taking now</h3>
        <p className={cn('mb-2 text-sm', confirmation.highlight ? 'font-medium text-amber-700' : 'text-slate-500')}>
          {confirmation.text}
        </p>
        {editing ? (
          <MedicationListEditor
            rows={editing}
            busy={working}
            onChange={setEditing}
            onCancel={() => setEditing(null)}
            onSave={() =>
              void withWork(
                () => tracking.setMedications(editing, today),
                'Medication list confirmed',
                () => setEditing(null),
              )
            }
          />
        ) : (
          <>
            {list.length === 0 ? (
              <p className="text-sm text-slate-500">Nothing on the list yet.</p>
            ) : (
              <ul className="divide-y divide-slate-100 rounded-md border border-slate-200">
                {list.map((m) => {
                  const sub = [m.purpose, m.note].filter((t) => t).join(' · ');
                  return (
                    <li key={m.id} className="px-3 py-1.5 text-sm">
                      <div>
                        <strong>{m.name}</strong>
                        {m.dose ? ` — ${m.dose}` : ''}
                      </div>
                      {sub && <div className="text-xs text-slate-500">{sub}</div>}
                    </li>
                  );
                })}
              </ul>
            )}
            <div className="mt-2 flex gap-2">
              <Button
                size="sm"
                onClick={() =>
                  setEditing(
                    list.map((m) => ({
                      id: m.id,
                      name: m.name,
                      dose: m.dose ?? '',
                      purpose: m.purpose ?? '',
                      note: m.note ?? '',
                    })),
                  )
                }
              >
                Edit the list
              </Button>
              {list.length > 0 && (
                <Button
                  size="sm"
                  disabled={working}
                  onClick={() =>
                    void withWork(() => tracking.setMedications(list, today), 'Confirmed as still correct')
                  }
                >
                  Still correct
                </Button>
              )}
            </div>
          </>
        )}
      </section>

      <section>
        <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Changes</h3>
        {recording ? (
          <div className="space-y-2 rounded-md border border-slate-200 bg-slate-50 p-3" aria-label="Record a change">
            <div className="flex items-center">
              <h4 className="flex-1 text-sm font-semibold text-slate-800">Record a change</h4>
              <IconButton
                variant="plain"
                title="Cancel"
                onClick={resetChange}
                className="rounded p-1 text-slate-500 hover:bg-slate-200"
              >
                <X className="h-4 w-4" />
              </IconButton>
            </div>
            <div className="flex gap-1.5" role="group" aria-label="Action">
              {medicationActions.map((a) => (
                <button
                  key={a}
                  type="button"
                  aria-pressed={action === a}
                  onClick={() => setAction(a)}
                  className={cn(
                    'rounded-md border px-2.5 py-1 text-sm',
                    action === a
                      ? 'border-blue-600 bg-blue-600 text-white'
                      : 'border-slate-300 bg-white text-slate-700',
                  )}
                >
                  {capitalise(a)}
                </button>
              ))}
            </div>
            <div className="flex flex-wrap gap-2">
              <input
                type="text"
                value={drug}
                placeholder="Medicine"
                aria-label="Medicine"
                onChange={(e) => setDrug(e.target.value)}
                className={fieldClass}
              />
              <input
                type="text"
                value={dose}
                placeholder="Dose (optional)"
                aria-label="Dose (optional)"
                onChange={(e) => setDose(e.target.value)}
                className={fieldClass}
              />
              <input
                type="date"
                value={date}
                aria-label="Date"
                onChange={(e) => setDate(e.target.value)}
                className={fieldClass}
              />
            </div>
            <Button
              variant="primary"
              size="sm"
              disabled={!drug.trim() || working}
              onClick={() =>
                void withWork(
                  () =>
                    tracking.addEntry({
                      date,
                      kind: 'medication',
                      title: changeTitle(action, drug.trim()),
                      data: { action, drug: drug.trim(), dose: dose.trim() },
                    }),
                  'Change recorded',
                  resetChange,
                )
              }
            >
              {working && <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}
              Record it
            </Button>
          </div>
        ) : (
          <button
            type="button"
            onClick={() => {
              setDate(today);
              setRecording(true);
            }}
            className="flex w-full items-center justify-center gap-1.5 rounded-md border border-dashed border-slate-300 py-2 text-sm text-slate-600 hover:border-blue-400 hover:text-blue-700"
          >
            <Plus className="h-4 w-4" />
            Started, stopped or changed something
          </button>
        )}
        {changes.length === 0 ? (
          <p className="mt-2 text-sm text-slate-500">No changes recorded yet.</p>
        ) : (
          <ul className="mt-2 divide-y divide-slate-100 rounded-md border border-slate-200">
            {changes.map((c) => (
              <li key={c.id} className="flex items-center gap-2 px-3 py-1.5 text-sm">
                <span className="flex-1">{changeLabel(readMedicationChange(c.data))}</span>
                <span className="tabular-nums text-xs text-slate-500">{c.date}</span>
                <DeleteRowButton
                  label="Delete this change"
                  busy={busyId === c.id}
                  onClick={() => void removeChange(c)}
                />
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
