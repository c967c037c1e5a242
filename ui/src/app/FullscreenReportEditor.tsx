import type { Extension } from '@codemirror/state';
import { Copy, X } from 'lucide-react';
import { cn } from '../foundation/cn';
import { reportBadgeName, saveButtonLook } from './saveButton';
import { MarkdownEditor } from './sharedComponents';
import { ModalFrame, useEditorFlush } from '../components';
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
    <ModalFrame
      onClose={onClose}
      layer="fullscreen"
      label="Fullscreen report"
      backdropClassName=""
      className="flex h-full w-full flex-col bg-white"
    >
      <div className="flex items-center gap-2 border-b border-slate-200 px-4 py-2">
        <h2 className="text-sm font-semibold text-slate-800">
          {currentReport ? 'Editing Report (Fullscreen)' : 'Report Result (Fullscreen Editor)'}
        </h2>
        {currentReport && (
          <span className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600">
            {reportBadgeName(currentReport.filename)}
          </span>
        )}
        <div className="ml-auto flex items-center gap-1.5">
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
          <button
            type="button"
            title="Close fullscreen"
            aria-label="Close fullscreen"
            data-dialog-close="true"
            onClick={onClose}
            className="rounded p-1 text-slate-500 hover:bg-slate-100"
          >
            <X className="h-4 w-4" />
          </button>
        </div>
      </div>
      <div className="min-h-0 flex-1">
        <MarkdownEditor
          value={result}
          onChange={setResult}
          ariaLabel="Report"
          flushRef={flushRef}
          autoFocus
          height="100%"
          reading
          lineNumbers
          foldGutter
          showOutline
          showBackToTop
          allowFullscreen={false}
          extraExtensions={[makeSelectionExt('fs_report')]}
          className="h-full"
        />
      </div>
    </ModalFrame>
  );
}
