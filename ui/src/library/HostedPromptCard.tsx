import { Copy } from 'lucide-react';
import { Button } from '../components/Button';
import { IconButton } from '../components/IconButton';
import { copyText } from '../foundation/copyText';
import { allowedServerModels } from '../foundation/aliases';
import { cn } from '../foundation/cn';
import { logger } from '../foundation/logger';
import type { HostedPromptEntry } from './libraryTypes';

export interface HostedPromptCardProps {
  prompt: HostedPromptEntry;
  isActive: boolean;
  onUse?: (prompt: HostedPromptEntry) => void;
}

// The warning for a prompt whose model the service may refuse on user keys.
export function hostedPromptModelWarning(model: string | null): string | null {
  if (!model) return 'No model declared in the prompt frontmatter — the server may reject generations.';
  const allowed: readonly string[] = allowedServerModels;
  if (allowed.includes(model)) return null;
  return `Model "${model}" is not enabled on user keys (allowed: ${allowed.join(', ')}) — the server may reject generations.`;
}

// One hosted prompt, framed in blue when it is the active one.
export function HostedPromptCard({ prompt, isActive, onUse }: HostedPromptCardProps) {
  const warning = hostedPromptModelWarning(prompt.model);
  return (
    <div
      className={cn(
        'rounded-lg border p-3 text-xs',
        isActive ? 'border-blue-400 bg-blue-50/50 ring-1 ring-blue-300' : 'border-slate-200',
      )}
      data-testid={`hosted-prompt-${prompt.prompt_id}`}
    >
      <div className="flex items-center gap-2">
        <code className="font-mono text-sm text-slate-900">{prompt.prompt_id}</code>
        {isActive && (
          <span className="rounded bg-blue-600 px-1.5 py-0.5 text-[10px] font-semibold uppercase text-white">
            Active
          </span>
        )}
        <span className="flex-1" />
        {onUse && !isActive && (
          <Button size="sm" variant="primary" onClick={() => onUse(prompt)}>
            Use for generation
          </Button>
        )}
        <IconButton
          title="Copy prompt id"
          onClick={() => {
            copyText(prompt.prompt_id).catch((e: unknown) => logger.warn('[Library] Copy to clipboard failed:', e));
          }}
        >
          <Copy aria-hidden="true" className="h-4 w-4" />
        </IconButton>
      </div>
      <div className="mt-1 flex flex-wrap gap-1">
        {prompt.model && <span className="rounded bg-slate-100 px-1.5 py-0.5 text-slate-700">{prompt.model}</span>}
        {prompt.environment && (
          <span className="rounded bg-slate-100 px-1.5 py-0.5 text-slate-700">{prompt.environment}</span>
        )}
      </div>
      {prompt.variables.length > 0 && (
        <div className="mt-1 flex flex-wrap items-center gap-1">
          <span className="text-slate-500">Variables:</span>
          {prompt.variables.map((v) => (
            <code
              key={v}
              className="rounded bg-slate-100 px-1 py-0.5 font-mono text-[11px] text-slate-700"
            >{`{{${v}}}`}</code>
          ))}
        </div>
      )}
      {warning && <p className="mt-1 text-amber-700">{warning}</p>}
      {prompt.body_only_variables.length > 0 && (
        <p className="mt-1 text-amber-700">
          Body uses variables missing from input.schema: {prompt.body_only_variables.join(', ')}.
        </p>
      )}
    </div>
  );
}
