import { useEffect } from 'react';
import { RefreshCw } from 'lucide-react';
import { Button } from '../components/Button';
import { cn } from '../foundation/cn';
import { HostedPromptCard } from './HostedPromptCard';
import type { HostedPromptEntry } from './libraryTypes';
import type { HostedPromptListState } from './useHostedPromptList';
import { TabHeading } from './TabHeading';

export interface ServerPromptsTabProps {
  list: HostedPromptListState;
  activeServerPromptId: string | null;
  onUseServerPrompt?: (prompt: HostedPromptEntry) => void;
}

// "Server Prompts": the read-only list of prompts hosted by the cloud service.
export function ServerPromptsTab({ list, activeServerPromptId, onUseServerPrompt }: ServerPromptsTabProps) {
  const { loadOnce } = list;
  useEffect(() => {
    loadOnce();
  }, [loadOnce]);

  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-start gap-2">
        <TabHeading title="Server Prompts" className="flex-1">
          Read-only. These templates are managed centrally on the LiteLLM server and edited in the LiteLLM admin
          interface — not here.
        </TabHeading>
        {list.loadedAt && <span className="text-xs text-slate-500">Updated {list.loadedAt.toLocaleTimeString()}</span>}
        <Button size="sm" onClick={list.refresh} disabled={list.loading}>
          <RefreshCw aria-hidden="true" className={cn('h-3.5 w-3.5', list.loading && 'animate-spin')} />
          Refresh
        </Button>
      </div>
      {list.error && (
        <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-xs text-red-800">
          <p className="font-medium">Couldn't load server prompts.</p>
          <p>{list.error}</p>
        </div>
      )}
      {list.loading && list.prompts === null && <p className="text-xs text-slate-500">Loading server prompts…</p>}
      {list.prompts !== null && list.prompts.length === 0 && (
        <p className="text-xs text-slate-500">No server prompts found.</p>
      )}
      {list.prompts?.map((p) => (
        <HostedPromptCard
          key={p.prompt_id}
          prompt={p}
          isActive={p.prompt_id === activeServerPromptId}
          onUse={onUseServerPrompt}
        />
      ))}
    </div>
  );
}
