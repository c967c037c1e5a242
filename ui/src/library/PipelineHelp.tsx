import { ChevronDown, ChevronRight, HelpCircle } from 'lucide-react';

export interface PipelineHelpProps {
  open: boolean;
  onToggle: () => void;
}

// The collapsible "How Pipelines Work" box.
export function PipelineHelp({ open, onToggle }: PipelineHelpProps) {
  return (
    <div className="rounded-md border border-blue-100 bg-blue-50/60 text-xs text-slate-700">
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-1.5 px-3 py-2 font-semibold text-slate-900"
      >
        <HelpCircle aria-hidden="true" className="h-3.5 w-3.5 text-blue-600" />
        How Pipelines Work
        {open ? (
          <ChevronDown aria-hidden="true" className="ml-auto h-3.5 w-3.5" />
        ) : (
          <ChevronRight aria-hidden="true" className="ml-auto h-3.5 w-3.5" />
        )}
      </button>
      {open && (
        <div className="flex flex-col gap-2 px-3 pb-3">
          <div>
            <h5 className="font-medium text-slate-900">Step flow</h5>
            <p>Steps run in order. Each step sends its prompts to the LLM and passes its output to the next step.</p>
          </div>
          <div>
            <h5 className="font-medium text-slate-900">Placeholders (use in User Prompt Template)</h5>
            <ul className="flex flex-col gap-0.5">
              <li>
                <code>{'{{input}}'}</code> — Output of the previous step. Empty in Step 1.
              </li>
              <li>
                <code>{'{{original}}'}</code> — Always the output of Step 1 (the full generated report). Use this in
                later steps when you need the original report, not what the last step produced.
              </li>
              <li>
                <code>{'{{section:Heading}}'}</code> — Extracts content under a specific markdown heading from the
                previous step's output.
              </li>
              <li>
                <code>{'{{snippet_name}}'}</code> — Inserts a snippet from your Library.
              </li>
              <li>
                <code>{'{{systemPrompt}}'}</code> / <code>{'{{userPrompt}}'}</code> — The Library system prompt and
                hydrated template. Typically used in Step 1 as a pass-through.
              </li>
            </ul>
          </div>
          <div>
            <h5 className="font-medium text-slate-900">Optional fields</h5>
            <ul className="flex flex-col gap-0.5">
              <li>
                <strong>Extract Section</strong> — If set on the last step, that step's output replaces only that
                section in the original report (instead of replacing the entire report).
              </li>
              <li>
                <strong>Stop If Contains</strong> — If the LLM output contains this text, remaining steps are skipped
                and the original report is returned unchanged. Useful for conditional checks.
              </li>
            </ul>
          </div>
        </div>
      )}
    </div>
  );
}
