import { AlertTriangle, Eye, FileStack, Loader2, Send, Square } from 'lucide-react';
import { cn } from '../foundation/cn';
import { GenerationStatusBox } from './GenerationStatusBox';
import type { GenerationStatus } from './types';

export interface PipelineStatusLike {
  running: boolean;
  currentStep: number;
  totalSteps: number;
  currentStepName: string;
  error?: string | null;
}

export interface GenerationFooterProps {
  loading: boolean;
  isSaving: boolean;
  activeApiKey: string;
  status: GenerationStatus;
  error: string;
  pipelineStatus: PipelineStatusLike;
  sessionDocuments: string[];
  onPreview: () => void;
  onGenerate: () => void;
  onCancelGenerate?: () => void;
  onGenerateInBackground?: () => void;
}

const backgroundTip =
  "Save the form and let the AI write the report while you move on. Find it under 'In progress' in the sidebar when it's ready to review.";

// The bottom of the actions column: Preview and Generate/Stop, session documents, background
// generation, progress of a pipeline or a single call, and the error box.
export function GenerationFooter({
  loading,
  isSaving,
  activeApiKey,
  status,
  error,
  pipelineStatus,
  sessionDocuments,
  onPreview,
  onGenerate,
  onCancelGenerate,
  onGenerateInBackground,
}: GenerationFooterProps) {
  const generateDisabled = loading || isSaving || activeApiKey === '';

  return (
    <div className="flex flex-col gap-2 border-t border-slate-200 bg-slate-50 p-3" data-generation-footer="">
      <div className="flex gap-2">
        <button
          type="button"
          onClick={onPreview}
          disabled={loading || isSaving}
          className="inline-flex flex-1 items-center justify-center gap-1.5 rounded-md border border-slate-300 bg-white px-2 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50"
        >
          <Eye className="h-4 w-4" />
          Preview
        </button>
        {loading && onCancelGenerate ? (
          <button
            type="button"
            onClick={onCancelGenerate}
            className="inline-flex flex-[1.4] items-center justify-center gap-1.5 rounded-md bg-red-600 px-2 py-2 text-sm font-semibold text-white hover:bg-red-700"
          >
            <Square className="h-3.5 w-3.5 fill-current" />
            Stop
          </button>
        ) : (
          <button
            type="button"
            onClick={onGenerate}
            disabled={generateDisabled}
            className="inline-flex flex-[1.4] items-center justify-center gap-1.5 rounded-md bg-blue-600 px-2 py-2 text-sm font-semibold text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50"
          >
            {loading ? (
              <Loader2 className="h-4 w-4 animate-spin" aria-label="Generating" />
            ) : (
              <Send className="h-4 w-4" />
            )}
            Generate
          </button>
        )}
      </div>

      {sessionDocuments.length > 0 && (
        <p
          className="flex items-start gap-1 text-[11px] text-slate-600"
          title={`These extra documents are generated from this session and need checking:\n${sessionDocuments.join('\n')}`}
        >
          <FileStack className="mt-0.5 h-3 w-3 shrink-0" />
          <span>
            +{sessionDocuments.length} session {sessionDocuments.length === 1 ? 'document' : 'documents'}:{' '}
            {sessionDocuments.join(', ')}
          </span>
        </p>
      )}

      {onGenerateInBackground && (
        <button
          type="button"
          onClick={onGenerateInBackground}
          disabled={generateDisabled}
          title={backgroundTip}
          className="w-full rounded-md border border-blue-200 bg-white px-2 py-1.5 text-xs font-medium text-blue-700 hover:bg-blue-50 disabled:cursor-not-allowed disabled:opacity-50"
        >
          Save &amp; generate in background
        </button>
      )}

      {pipelineStatus.running && (
        <div className="flex flex-col gap-1 text-xs text-slate-700" role="status">
          <div>
            Pipeline: Step {pipelineStatus.currentStep}/{pipelineStatus.totalSteps}
          </div>
          <div className="truncate text-slate-500">{pipelineStatus.currentStepName}...</div>
          <div className="flex gap-0.5">
            {Array.from({ length: pipelineStatus.totalSteps }, (_, i) => (
              <span
                key={i}
                className={cn(
                  'h-1.5 flex-1 rounded-full',
                  i < pipelineStatus.currentStep ? 'bg-blue-600' : 'bg-slate-200',
                )}
              />
            ))}
          </div>
        </div>
      )}

      <GenerationStatusBox loading={loading} shown={!pipelineStatus.running} status={status} />

      {error !== '' && (
        <div className="flex gap-1.5 rounded-md border border-red-200 bg-red-50 p-2 text-xs text-red-800" role="alert">
          <AlertTriangle className="mt-0.5 h-3.5 w-3.5 shrink-0" />
          <span className="min-w-0 whitespace-pre-wrap break-words">{error}</span>
        </div>
      )}
    </div>
  );
}
