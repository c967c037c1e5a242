import { useCallback, useRef, useState } from 'react';
import { useLatest } from './useLatest';
import { errorText, guardedInvoke, pseudonymizeNames, restorePseudonyms, stripThinking } from '../foundation';
import type { AnchorRect, SelectionAction } from '../foundation/selectionActionTooltip';
import { completionArgs, type ModelCall } from '../foundation/modelCall';

// Rephrasing or explaining a text selected in an editor, with names protected.

export interface SelectionAiProfile extends ModelCall {
  personName?: string | null;
  companyName?: string | null;
  extraNames?: ReadonlyArray<string | null | undefined>;
}

export interface SelectionRange {
  from: number;
  to: number;
}

export interface SelectionAiState {
  isLoading: boolean;
  result: string | null;
  action: SelectionAction | null;
  originalText: string;
  selectionRange: SelectionRange | null;
  error: string | null;
  activeEditorId: string | null;
  awaitingInstructions: boolean;
  anchorRect: AnchorRect | null;
}

export interface UseSelectionAiActionsResult extends SelectionAiState {
  run: (
    action: SelectionAction,
    text: string,
    editorId: string,
    from?: number,
    to?: number,
    anchor?: AnchorRect | null,
  ) => void;
  executeRephrase: (instructions?: string) => void;
  clear: () => void;
}

export const REPHRASE_PROMPT =
  'Rewrite the following text. Keep the same meaning, language, and tone. Return only the rewritten text, nothing else. Do not add any explanation, preamble, or commentary.';
export const EXPLAIN_PROMPT =
  'Explain the following text in clear, simple language. Keep the same language as the input. Be concise.';

export function rephrasePromptWith(instructions: string): string {
  return `Rewrite the following text. Keep the same meaning and language. Additional instructions from the user: ${instructions}. Return only the rewritten text, nothing else.`;
}

const START: SelectionAiState = {
  isLoading: false,
  result: null,
  action: null,
  originalText: '',
  selectionRange: null,
  error: null,
  activeEditorId: null,
  awaitingInstructions: false,
  anchorRect: null,
};

export function useSelectionAiActions(profile: SelectionAiProfile): UseSelectionAiActionsResult {
  const [state, setState] = useState<SelectionAiState>(START);
  const latestRef = useLatest(profile);
  const busy = useRef(false);
  // Raised by `clear`: an answer to an older request is dropped.
  const generation = useRef(0);
  const currentRef = useLatest(state);

  const request = useCallback(
    async (action: SelectionAction, text: string, systemPrompt: string) => {
      const p = latestRef.current;
      const names = [p.personName ?? '', p.companyName ?? '', ...(p.extraNames ?? [])];
      const { text: protectedText, map } = pseudonymizeNames(text, names, 'P');
      busy.current = true;
      const mine = generation.current;
      try {
        const answer = await guardedInvoke('generate_report', completionArgs(p, systemPrompt, protectedText), {
          mustNotContain: names,
        });
        if (mine !== generation.current) return;
        const result = restorePseudonyms(stripThinking(answer), map);
        setState((s) => ({ ...s, result, isLoading: false, awaitingInstructions: false }));
      } catch (e) {
        if (mine !== generation.current) return;
        setState((s) => ({ ...s, error: `Failed to ${action}: ${errorText(e)}`, isLoading: false }));
      } finally {
        if (mine === generation.current) busy.current = false;
      }
    },
    [latestRef],
  );

  const run = useCallback<UseSelectionAiActionsResult['run']>(
    (action, text, editorId, from, to, anchor) => {
      if (busy.current) return;
      const range = from !== undefined && to !== undefined ? { from, to } : null;
      const next: SelectionAiState = {
        isLoading: action === 'explain',
        result: null,
        action,
        originalText: text,
        selectionRange: range,
        error: null,
        activeEditorId: editorId,
        awaitingInstructions: action === 'rephrase',
        anchorRect: anchor ?? null,
      };
      setState(next);
      if (action === 'explain') void request('explain', text, EXPLAIN_PROMPT);
    },
    [request],
  );

  const executeRephrase = useCallback(
    (instructions?: string) => {
      const text = currentRef.current.originalText;
      if (!text || busy.current) return;
      const trimmed = (instructions ?? '').trim();
      setState((s) => ({ ...s, isLoading: true, awaitingInstructions: false }));
      void request('rephrase', text, trimmed ? rephrasePromptWith(trimmed) : REPHRASE_PROMPT);
    },
    [currentRef, request],
  );

  const clear = useCallback(() => {
    generation.current += 1;
    busy.current = false;
    setState(START);
  }, []);

  return { ...state, run, executeRephrase, clear };
}
