import { useEffect, useRef, useState } from 'react';
import { appendTodoToFile } from '../commands';
import { errorText } from '../foundation/errors';
import { useResetOn } from '../hooks';
import { DialogFooterButtons } from './DialogFooterButtons';
import { DialogFrame } from './DialogFrame';

export interface AddTodoDialogProps {
  isOpen: boolean;
  vaultPath?: string;
  patientFolderName?: string;
  source?: string;
  onClose: () => void;
  onAdded: () => void;
}

// Writes one open to-do into the person's to-do file without leaving the form.
export function AddTodoDialog({ isOpen, vaultPath, patientFolderName, source, onClose, onAdded }: AddTodoDialogProps) {
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const input = useRef<HTMLInputElement | null>(null);

  useResetOn(isOpen, (open) => {
    if (!open) return;
    setText('');
    setBusy(false);
    setError('');
  });
  useEffect(() => {
    if (isOpen) input.current?.focus();
  }, [isOpen]);

  if (!isOpen) return null;
  const canSubmit = text.trim() !== '' && !!patientFolderName && !busy;

  const submit = async () => {
    if (!canSubmit || !patientFolderName) return;
    setBusy(true);
    setError('');
    try {
      await appendTodoToFile({
        patientName: patientFolderName,
        text: text.trim(),
        source: source ?? null,
        vaultPath: vaultPath ?? null,
      });
    } catch (e) {
      console.warn('Failed to append to-do to todo.md:', e);
      setError(errorText(e));
      setBusy(false);
      return;
    }
    onAdded();
    onClose();
  };

  return (
    <DialogFrame
      title="Add to-do"
      onClose={onClose}
      footer={
        <DialogFooterButtons
          confirmLabel="Add to todo.md"
          canConfirm={canSubmit}
          busy={busy}
          onCancel={onClose}
          onConfirm={() => void submit()}
        />
      }
    >
      <input
        ref={input}
        type="text"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            void submit();
          }
        }}
        placeholder="e.g. Request prior records from GP; book follow-up in 2 weeks"
        className="w-full rounded border px-2 py-1.5 text-sm"
      />
      {error && (
        <p role="alert" className="text-xs text-red-700">
          The to-do could not be saved: {error}
        </p>
      )}
      {!patientFolderName && (
        <p className="text-xs text-amber-700">
          Enter the person name + date of birth first — there's nowhere to save the to-do yet.
        </p>
      )}
    </DialogFrame>
  );
}
