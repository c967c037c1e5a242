import { ChevronRight } from 'lucide-react';

// The parts of a pipeline run's trace that are shown.
export interface PipelineTraceLike {
  pipelineName: string;
  steps: {
    stepId: string;
    stepName: string;
    modelUsed: string;
    output: string;
    skippedRemaining: boolean;
    durationMs: number;
  }[];
  totalDurationMs: number;
}

function seconds(ms: number): string {
  return `${(ms / 1000).toFixed(1)}s`;
}

// The trace of the last pipeline run: a collapsed disclosure with one collapsed entry per step.
export function PipelineTraceView({ trace }: { trace: PipelineTraceLike }) {
  const count = trace.steps.length;
  return (
    <details className="group rounded-md border border-slate-200 bg-white text-xs">
      <summary className="flex cursor-pointer list-none items-center gap-1.5 px-3 py-2 text-slate-700 hover:bg-slate-50">
        <ChevronRight className="h-3.5 w-3.5 shrink-0 transition-transform group-open:rotate-90" />
        <span className="font-medium">Pipeline Trace: {trace.pipelineName}</span>
        <span className="text-slate-500">
          {count}
          {count === 1 ? ' step' : ' steps'} · {seconds(trace.totalDurationMs)}
        </span>
      </summary>
      <ol className="max-h-64 overflow-auto border-t border-slate-100 px-3 py-2">
        {trace.steps.map((step, i) => (
          <li key={`${step.stepId}-${i}`} className="py-0.5">
            <details className="group/step">
              <summary className="flex cursor-pointer list-none items-center gap-1.5 rounded px-1 py-0.5 hover:bg-slate-50">
                <ChevronRight className="h-3 w-3 shrink-0 text-slate-400 transition-transform group-open/step:rotate-90" />
                <span className="tabular-nums text-slate-500">{i + 1}</span>
                <span className="font-medium text-slate-800">{step.stepName}</span>
                {step.skippedRemaining && (
                  <span className="rounded bg-amber-100 px-1 text-[10px] font-medium text-amber-800">
                    Short-circuited
                  </span>
                )}
                <span className="ml-auto text-slate-500">{step.modelUsed}</span>
                <span className="tabular-nums text-slate-500">{seconds(step.durationMs)}</span>
              </summary>
              <pre className="mt-1 max-h-48 overflow-auto whitespace-pre-wrap rounded bg-slate-50 p-2 font-mono text-[11px] text-slate-700">
                {step.output}
              </pre>
            </details>
          </li>
        ))}
      </ol>
    </details>
  );
}
