import type { Extension } from '@codemirror/state';
import { ChevronRight, Copy, Loader2, Maximize2 } from 'lucide-react';
import { MarkdownEditor } from './sharedComponents';
import { IconButton, useEditorFlush } from '../components';
import { cn } from '../foundation/cn';
import { PipelineTraceView, type PipelineTraceLike } from './PipelineTraceView';
import { reportBadgeName, saveButtonLook } from './saveButton';
import type { Notify, OpenReport, SaveState } from './types';

export interface ReportPanelProps {
  result: string;
  onResultChange: (text: string) => void;
  thinking: string;
  pipelineTrace: PipelineTraceLike | null;
  currentReport: OpenReport | null;
  saveState: SaveState;
  isSaving: boolean;
  loading: boolean;
  onSave: () => void;
  onSaveAsNew: () => void;
  onRelease?: () => void;
  onDeleteDraft?: () => void;
  onCancelGeneration?: () => void;
  onFullscreen: () => void;
  onAddReferral?: () => void;
  onNotify: Notify;
  makeSelectionExt: (editorId: string) => Extension;
}

const headerButton =
  'inline-flex items-center gap-1 rounded-md border border-slate-300 bg-white px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50';

// The report being written or reviewed, edited in place, with the model's reasoning, the trace
// of a pipeline run, the save buttons and the state of a background job.
export function ReportPanel({
  result,
  onResultChange,
  thinking,
  pipelineTrace,
  currentReport,
  saveState,
  isSaving,
  loading,
  onSave,
  onSaveAsNew,
  onRelease,
  onDeleteDraft,
  onCancelGeneration,
  onFullscreen,
  onAddReferral,
  onNotify,
  makeSelectionExt,
}: ReportPanelProps) {
  const look = saveButtonLook(saveState, currentReport !== null);
  const status = currentReport?.status;
  const busy = loading || isSaving;
  // Typing in a long report stays in the editor until it loses the focus or one of the actions
  // below needs the text: each of them first hands the editor's text to the page.
  const { flushRef, settle } = useEditorFlush(result);
  const settled = (action: () => void) => () => {
    settle();
    action();
  };

  return (
    <div className="flex h-full min-h-0 flex-col gap-2 overflow-auto p-3" data-testid="report-panel">
      {thinking !== '' && (
        <details className="group rounded-md border border-slate-200 bg-white text-xs">
          <summary className="flex cursor-pointer list-none items-center gap-1.5 px-3 py-2 text-slate-600 hover:bg-slate-50">
            <ChevronRight className="h-3.5 w-3.5 shrink-0 transition-transform group-open:rotate-90" />
            <span className="font-medium">AI reasoning</span>
            <span className="text-slate-500">— troubleshooting only</span>
          </summary>
          <pre className="max-h-56 overflow-auto whitespace-pre-wrap border-t border-slate-100 px-3 py-2 font-sans italic text-slate-600">
            {thinking}
          </pre>
        </details>
      )}
      {pipelineTrace && <PipelineTraceView trace={pipelineTrace} />}

      <section
        className="flex min-h-[16rem] flex-1 flex-col rounded-md border border-slate-200 bg-white"
        aria-label="Report"
      >
        <header className="flex flex-wrap items-center gap-2 border-b border-slate-200 px-3 py-2">
          <h2 className="text-sm font-semibold text-slate-800">{currentReport ? 'Editing report' : 'Report'}</h2>
          {currentReport && (
            <span
              className="max-w-[16rem] truncate rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-600"
              title={currentReport.filename}
            >
              {reportBadgeName(currentReport.filename)}
            </span>
          )}
          {result !== '' && (
            <div className="ml-auto flex flex-wrap items-center gap-1.5">
              <button
                type="button"
                onClick={settled(onSave)}
                disabled={busy}
                className={cn(
                  'rounded-md px-2.5 py-1 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-60',
                  look.className,
                )}
              >
                {look.label}
              </button>
              {currentReport && (
                <button type="button" onClick={settled(onSaveAsNew)} disabled={busy} className={headerButton}>
                  Save as New
                </button>
              )}
              {onAddReferral && (
                <button
                  type="button"
                  onClick={settled(onAddReferral)}
                  className={headerButton}
                  title="Add a referral note that ends up in the person's todo.md"
                >
                  Refer
                </button>
              )}
              <button
                type="button"
                className={headerButton}
                onClick={() => {
                  void navigator.clipboard?.writeText(settle()).catch(() => undefined);
                }}
              >
                <Copy className="h-3 w-3" />
                Copy
              </button>
              <IconButton
                variant="plain"
                title="Expand to fullscreen"
                onClick={settled(onFullscreen)}
                className={headerButton}
              >
                <Maximize2 className="h-3.5 w-3.5" />
              </IconButton>
            </div>
          )}
        </header>

        {status === 'generating' && (
          <div
            className="flex items-center gap-2 border-b border-blue-100 bg-blue-50 px-3 py-2 text-xs text-blue-900"
            role="status"
          >
            <Loader2 className="h-4 w-4 shrink-0 animate-spin" />
            <div className="flex-1">
              <div className="font-medium">Generating in background…</div>
              <div className="text-blue-800/80">If this seems stuck, you can force-stop the job.</div>
            </div>
            {onCancelGeneration && (
              <button
                type="button"
                onClick={settled(onCancelGeneration)}
                className="rounded-md border border-blue-300 bg-white px-2 py-1 font-medium hover:bg-blue-100"
              >
                Force Stop
              </button>
            )}
          </div>
        )}
        {status === 'ready_for_review' && onRelease && (
          <div
            className="flex items-center gap-2 border-b border-amber-200 bg-amber-50 px-3 py-2 text-xs text-amber-900"
            role="status"
          >
            <div className="flex-1">
              <div className="font-medium">AI draft — review and release</div>
              <div className="text-amber-800/80">Make any edits, then release to mark this report as final.</div>
            </div>
            {onDeleteDraft && (
              <button
                type="button"
                onClick={onDeleteDraft}
                className="rounded-md border border-red-300 bg-white px-2 py-1 font-medium text-red-700 hover:bg-red-50"
              >
                Delete
              </button>
            )}
            <button
              type="button"
              onClick={settled(onRelease)}
              className="rounded-md bg-amber-700 px-2 py-1 font-medium text-white hover:bg-amber-800"
            >
              Release
            </button>
          </div>
        )}

        <div className="relative min-h-0 flex-1">
          <MarkdownEditor
            value={result}
            onChange={onResultChange}
            ariaLabel="Report"
            flushRef={flushRef}
            height="100%"
            reading
            lineNumbers
            foldGutter
            showOutline
            showBackToTop
            allowFullscreen={false}
            extraExtensions={[makeSelectionExt('report')]}
            showDeleteGutter
            onLineDeleted={(kind) =>
              onNotify(
                kind === 'section' ? 'Section deleted — undo with Cmd+Z' : 'Line deleted — undo with Cmd+Z',
                'info',
              )
            }
            className="h-full"
          />
          {!/\S/.test(result) && !loading && (
            <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center gap-1 px-8 text-center">
              <p className="text-sm font-medium text-slate-500">No report yet</p>
              <p className="max-w-sm text-xs text-slate-500">
                Fill in the consultation on the left, then press Generate. You can also just start typing here to write
                one yourself.
              </p>
            </div>
          )}
        </div>
      </section>
    </div>
  );
}
