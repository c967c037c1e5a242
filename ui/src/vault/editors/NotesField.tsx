import { useState } from 'react';
import { Maximize2 } from 'lucide-react';
import { IconButton, MarkdownEditor, ModalDialog } from '../../components';

export interface NotesFieldProps {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  readOnly?: boolean;
}

// The "Notes" Markdown field of the editors, with its full-screen view.
export function NotesField({ value, onChange, placeholder, readOnly }: NotesFieldProps) {
  const [full, setFull] = useState(false);
  return (
    <div>
      <div className="mb-1 flex items-center justify-between">
        <span className="text-sm font-medium text-slate-700">Notes</span>
        <IconButton
          variant="plain"
          title="Notes (Fullscreen)"
          onClick={() => setFull(true)}
          className="rounded p-0.5 text-slate-500 hover:bg-slate-100"
        >
          <Maximize2 className="h-3.5 w-3.5" />
        </IconButton>
      </div>
      {!full && (
        <MarkdownEditor
          value={value}
          onChange={onChange}
          placeholder={placeholder}
          minHeight="6rem"
          maxHeight="16rem"
          allowFullscreen={false}
          ariaLabel="Notes"
          readOnly={readOnly}
        />
      )}
      <p className="mt-1 text-xs text-slate-500">Free-form notes. Supports markdown formatting.</p>
      <ModalDialog
        isOpen={full}
        title="Notes (Fullscreen)"
        onClose={() => setFull(false)}
        className="h-[90vh] max-w-5xl"
      >
        <MarkdownEditor
          value={value}
          onChange={onChange}
          placeholder={placeholder}
          height="75vh"
          allowFullscreen={false}
          ariaLabel="Notes"
          readOnly={readOnly}
        />
      </ModalDialog>
    </div>
  );
}
