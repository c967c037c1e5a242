import { useCallback, useState } from 'react';
import { listHostedPrompts } from '../commands';
import { errorText } from '../foundation/errors';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import type { HostedPromptEntry } from './libraryTypes';

export interface HostedPromptListState {
  prompts: HostedPromptEntry[] | null;
  loading: boolean;
  error: string | null;
  loadedAt: Date | null;
  // Loads the list the first time it is asked for during this opening of the dialog.
  loadOnce: () => void;
  refresh: () => void;
}

// The server-prompt list of the library manager; it lives as long as the dialog. A list in hand
// stays while it is read again and when that fails.
export function useHostedPromptList(): HostedPromptListState {
  const [requested, setRequested] = useState(false);
  const answer = useCommandAnswer(
    requested ? 'hosted prompts' : null,
    () => listHostedPrompts().then((prompts) => ({ prompts, at: new Date() })),
    { keep: true },
  );
  const { reload } = answer;
  const refresh = useCallback(() => (requested ? reload() : setRequested(true)), [requested, reload]);
  const loadOnce = useCallback(() => setRequested(true), []);

  return {
    prompts: answer.value?.prompts ?? null,
    loading: answer.loading,
    error: answer.error === undefined || answer.loading ? null : errorText(answer.error),
    loadedAt: answer.value?.at ?? null,
    loadOnce,
    refresh,
  };
}
