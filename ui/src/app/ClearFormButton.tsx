import { useState } from 'react';
import { Eraser } from 'lucide-react';

// "Clear Form" with its inline confirmation beneath it.
export function ClearFormButton({ onClear }: { onClear: () => void }) {
  const [asking, setAsking] = useState(false);
  return (
    <div className="flex flex-col gap-1.5">
      <button
        type="button"
        onClick={() => setAsking(true)}
        className="inline-flex items-center justify-center gap-1.5 rounded-md border border-slate-300 bg-white px-2 py-1.5 text-xs font-medium text-slate-600 hover:border-red-300 hover:text-red-700"
      >
        <Eraser className="h-3.5 w-3.5" />
        Clear Form
      </button>
      {asking && (
        <div
          className="rounded-md border border-red-200 bg-red-50 p-2 text-xs text-red-900"
          role="alertdialog"
          aria-label="Clear Form"
        >
          <p>Are you sure? This will clear all person details, session notes, and the generated report.</p>
          <div className="mt-2 flex justify-end gap-1.5">
            <button
              type="button"
              // eslint-disable-next-line jsx-a11y/no-autofocus -- the confirmation the user just asked for opens on its safe answer
              autoFocus
              onClick={() => setAsking(false)}
              onKeyDown={(e) => {
                if (e.key === 'Escape') setAsking(false);
              }}
              className="rounded border border-slate-300 bg-white px-2 py-0.5 text-slate-700 hover:bg-slate-50"
            >
              Cancel
            </button>
            <button
              type="button"
              onClick={() => {
                onClear();
                setAsking(false);
              }}
              className="rounded bg-red-600 px-2 py-0.5 font-medium text-white hover:bg-red-700"
            >
              Clear
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
