import { useEffect, useState } from 'react';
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
  const [found, setFound] = useState(false);
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    if (!isOpen || !target) return;
    let live = true;
    setError('');
    setLoading(true);
    getCases({ patient: target.patient, vaultPath: vp })
      .then((list) => {
        if (!live) return;
        const c = list.find((x) => x.id === target.caseId);
        setFound(!!c);
        setLabel(c?.label ?? '');
        setNotes(c?.notes ?? '');
        if (!c) setError('Case not found — it may have been deleted.');
      })
      .catch((e: unknown) => live && setError(errorText(e) || 'Failed to load case.'))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [isOpen, target, vp]);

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
      <div className="space-y-3">
        <p className="text-sm text-slate-600">{target ? personFolderDisplayName(target.patient) : ''}</p>
        {error && <p className="text-sm text-red-600">{error}</p>}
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
          />
          <p className="mt-0.5 text-xs text-slate-500">Free-form notes. Supports markdown formatting.</p>
        </div>
      </div>
    </ModalDialog>
  );
}
