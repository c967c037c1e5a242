import { useState } from 'react';
import { useCommandAnswer } from '../../hooks/useCommandAnswer';
import { useResetOn } from '../../hooks/useResetOn';
import { getCases, updateCase } from '../../commands';
import { Button, MarkdownEditor, ModalDialog } from '../../components';
import { errorText } from '../../foundation/errors';
import { Field, inputClass } from './Field';
import { personFolderDisplayName } from '../names';

export interface EditCaseDialogProps {
  isOpen: boolean;
  target: { patient: string; caseId: string } | null;
  vaultPath: string;
  onClose: () => void;
  onSaved?: () => void;
}

// Edits the name and notes of a case.
export function EditCaseDialog({ isOpen, target, vaultPath, onClose, onSaved }: EditCaseDialogProps) {
  const vp = vaultPath || null;
  const [label, setLabel] = useState('');
  const [notes, setNotes] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  useResetOn(isOpen && target ? [target, vp] : null, (opened) => opened && setError(''));
  const stored = useCommandAnswer(isOpen && target ? `${target.patient}\n${target.caseId}\n${vaultPath}` : null, () =>
    getCases({ patient: target?.patient ?? '', vaultPath: vp }).then(
      (list) => list.find((x) => x.id === target?.caseId) ?? null,
    ),
  );
  useResetOn(stored.value, (c) => {
    if (c === undefined) return;
    setLabel(c?.label ?? '');
    setNotes(c?.notes ?? '');
  });
  const found = !!stored.value;
  const loading = stored.loading;
  const loadError =
    stored.error !== undefined
      ? errorText(stored.error) || 'Failed to load case.'
      : stored.value === null
        ? 'Case not found — it may have been deleted.'
        : '';
  const shownError = error || loadError;

  const save = async () => {
    if (!target) return;
    if (!label.trim()) {
      setError('Case name is required.');
      return;
    }
    setSaving(true);
    try {
      await updateCase({ patient: target.patient, caseId: target.caseId, label: label.trim(), notes, vaultPath: vp });
      onSaved?.();
      onClose();
    } catch (e) {
      setError(errorText(e) || 'Failed to save case.');
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalDialog
      isOpen={isOpen && !!target}
      title="Edit Case"
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={loading || saving || !found} onClick={() => void save()}>
            Save
          </Button>
        </>
      }
    >
      {/* Nothing can be typed until the stored case is in: it would replace it. */}
      <fieldset disabled={loading} className="min-w-0 space-y-3">
        <p className="text-sm text-slate-600">{target ? personFolderDisplayName(target.patient) : ''}</p>
        {shownError && <p className="text-sm text-red-600">{shownError}</p>}
        <Field label="Case name">
          {(id) => <input id={id} className={inputClass} value={label} onChange={(e) => setLabel(e.target.value)} />}
        </Field>
        <div>
          <span className="mb-0.5 block text-xs font-medium text-slate-600">Notes</span>
          <MarkdownEditor
            value={notes}
            onChange={setNotes}
            placeholder="Notes about this case…"
            minHeight="6rem"
            maxHeight="14rem"
            allowFullscreen={false}
            ariaLabel="Notes"
            readOnly={loading}
          />
          <p className="mt-0.5 text-xs text-slate-500">Free-form notes. Supports markdown formatting.</p>
        </div>
      </fieldset>
    </ModalDialog>
  );
}
