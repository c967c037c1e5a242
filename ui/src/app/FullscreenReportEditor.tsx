import type { Extension } from '@codemirror/state';
import { Copy } from 'lucide-react';
import { cn } from '../foundation/cn';
import { reportBadgeName, saveButtonLook } from './saveButton';
import { FullscreenEditor } from './FullscreenEditor';
import { useEditorFlush } from '../components';
import type { OpenReport, SaveState } from './types';

export interface FullscreenReportEditorProps {
  result: string;
  setResult: (text: string) => void;
  loading: boolean;
  isSaving: boolean;
  saveState: SaveState;
  currentReport: OpenReport | null;
  onSave: () => void;
  onClose: () => void;
  makeSelectionExt: (editorId: string) => Extension;
}

// The report text over the whole window, with the save button and Copy.
export function FullscreenReportEditor({
  result,
  setResult,
  loading,
  isSaving,
  saveState,
  currentReport,
  onSave,
  onClose,
  makeSelectionExt,
}: FullscreenReportEditorProps) {
  // Typing in a long report is handed to the page on blur, on close and before a save or a copy.
  const { flushRef, settle } = useEditorFlush(result);
  const look = saveButtonLook(saveState, currentReport !== null);
  return (
    <FullscreenEditor
      title={currentReport ? 'Editing Report (Fullscreen)' : 'Report Result (Fullscreen Editor)'}
      label="Fullscreen report"
      layer="fullscreen"
      onClose={onClose}
      badge={
        currentReport && (
          <span className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600">
            {reportBadgeName(currentReport.filename)}
          </span>
        )
      }
      actions={
        <>
          <button
            type="button"
            onClick={() => {
              settle();
              onSave();
            }}
            disabled={loading || isSaving}
            className={cn(
              'rounded-md px-2.5 py-1 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-60',
              look.className,
            )}
          >
            {look.label}
          </button>
          <button
            type="button"
            onClick={() => void navigator.clipboard?.writeText(settle()).catch(() => undefined)}
            className="inline-flex items-center gap-1 rounded-md border border-slate-300 bg-white px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50"
          >
            <Copy className="h-3 w-3" />
            Copy
          </button>
        </>
      }
      editor={{
        value: result,
        onChange: setResult,
        ariaLabel: 'Report',
        flushRef,
        reading: true,
        extraExtensions: [makeSelectionExt('fs_report')],
      }}
    />
  );
}
