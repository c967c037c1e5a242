import { useRef, useState } from 'react';
import { Button, ModalDialog } from '../components';
import { ensureOrganizationExists } from '../commands';

export interface NewCompanyPromptProps {
  vaultPath: string;
  onClose: () => void;
  // After the company exists: refresh, put it into the form and open its editor.
  onCreated: (name: string) => void;
}

// "New Company": a name, created as a client organisation, then configured in the company editor.
// It is mounted only while open, so every opening starts with an empty name.
export function NewCompanyPrompt({ vaultPath, onClose, onCreated }: NewCompanyPromptProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const trimmed = name.trim();

  const submit = async () => {
    if (trimmed === '' || busy) return;
    setBusy(true);
    try {
      await ensureOrganizationExists({ name: trimmed, organizationType: 'client', vaultPath: vaultPath || null });
      onCreated(trimmed);
    } catch (e) {
      console.error('Failed to create company:', e);
    } finally {
      setBusy(false);
    }
  };

  return (
    <ModalDialog
      isOpen
      title="New Company"
      onClose={onClose}
      initialFocusRef={inputRef}
      className="max-w-sm"
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" disabled={trimmed === '' || busy} onClick={() => void submit()}>
            Create &amp; Configure
          </Button>
        </>
      }
    >
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium text-slate-700">Company Name</span>
          <input
            ref={inputRef}
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="e.g. Acme Corp"
            className="rounded-md border border-slate-300 px-2.5 py-1.5 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
          />
        </label>
      </form>
    </ModalDialog>
  );
}
