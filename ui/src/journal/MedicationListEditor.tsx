import { Loader2, Plus, Trash2 } from 'lucide-react';
import type { Medication } from '../commands';
import { Button, IconButton } from '../components';

export interface MedicationListEditorProps {
  rows: Medication[];
  busy: boolean;
  onChange: (rows: Medication[]) => void;
  onCancel: () => void;
  onSave: () => void;
}

const fieldClass =
  'min-w-0 rounded-md border border-slate-300 px-2 py-1 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

// Edits a copy of the medication list; saving confirms it as today's list.
export function MedicationListEditor({ rows, busy, onChange, onCancel, onSave }: MedicationListEditorProps) {
  const set = (i: number, change: Partial<Medication>) =>
    onChange(rows.map((r, j) => (j === i ? { ...r, ...change } : r)));
  return (
    <div className="space-y-2">
      {rows.map((m, i) => (
        <div
          key={m.id || `new-${i}`}
          className="space-y-1 rounded-md border border-slate-200 bg-white p-2"
          data-testid="medication-row"
        >
          <div className="flex gap-1.5">
            <input
              aria-label="Medicine"
              placeholder="Medicine"
              value={m.name}
              onChange={(e) => set(i, { name: e.target.value })}
              className={`${fieldClass} flex-1`}
            />
            <input
              aria-label="Dose"
              placeholder="Dose"
              value={m.dose ?? ''}
              onChange={(e) => set(i, { dose: e.target.value })}
              className={`${fieldClass} w-32`}
            />
            <IconButton
              variant="plain"
              title="Remove this row"
              onClick={() => onChange(rows.filter((_, j) => j !== i))}
              className="rounded p-1 text-slate-400 hover:bg-red-50 hover:text-red-600"
            >
              <Trash2 className="h-4 w-4" />
            </IconButton>
          </div>
          <div className="flex gap-1.5">
            <input
              aria-label="What it is for"
              placeholder="What it is for"
              value={m.purpose ?? ''}
              onChange={(e) => set(i, { purpose: e.target.value })}
              className={`${fieldClass} flex-1`}
            />
            <input
              aria-label="Note (e.g. with food)"
              placeholder="Note (e.g. with food)"
              value={m.note ?? ''}
              onChange={(e) => set(i, { note: e.target.value })}
              className={`${fieldClass} flex-1`}
            />
          </div>
        </div>
      ))}
      <div className="flex flex-wrap gap-2">
        <Button size="sm" onClick={() => onChange([...rows, { id: '', name: '', dose: '', purpose: '', note: '' }])}>
          <Plus className="h-3.5 w-3.5" />
          Add a medicine
        </Button>
        <span className="flex-1" />
        <Button size="sm" onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        <Button size="sm" variant="primary" onClick={onSave} disabled={busy}>
          {busy && <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />}
          Save as today&apos;s list
        </Button>
      </div>
    </div>
  );
}
