import { useCallback, useState } from 'react';
import { loadActiveServerPrompt, saveActiveServerPrompt } from '../foundation/serverPrompt';
import { readStoredText, removeStored, writeStored, writeStoredJson } from '../foundation/storage';
import { COMPOSER_BLOCKS_KEY, PROMPT_MODE_KEY, SELECTED_PIPELINE_KEY } from '../foundation/storageKeys';
import type { ActiveServerPrompt } from '../foundation/types';
import type { ComposerBlock, PromptMode } from './types';

function isBlock(value: unknown): value is ComposerBlock {
  if (typeof value !== 'object' || value === null) return false;
  const b = value as Record<string, unknown>;
  return (
    typeof b.id === 'string' &&
    (b.sourceType === 'template' || b.sourceType === 'snippet') &&
    typeof b.sourceId === 'string'
  );
}

// The stored composition; an unreadable one starts an empty composer.
function storedBlocks(): ComposerBlock[] {
  const text = readStoredText(COMPOSER_BLOCKS_KEY);
  if (!text) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) && parsed.every(isBlock) ? parsed : [];
  } catch {
    return [];
  }
}

// The prompt the user chose to generate with, kept across restarts.
export function usePromptChoice() {
  const [promptMode, setMode] = useState<PromptMode>(() =>
    readStoredText(PROMPT_MODE_KEY) === 'composer' ? 'composer' : 'template',
  );
  const [composerBlocks, setBlocks] = useState<ComposerBlock[]>(storedBlocks);
  const [selectedPipelineId, setPipeline] = useState<string | null>(() => readStoredText(SELECTED_PIPELINE_KEY));
  const [activeServerPrompt, setServerPrompt] = useState<ActiveServerPrompt | null>(loadActiveServerPrompt);

  const setPromptMode = useCallback((mode: PromptMode) => {
    setMode(mode);
    writeStored(PROMPT_MODE_KEY, mode);
  }, []);
  const setComposerBlocks = useCallback((blocks: ComposerBlock[]) => {
    setBlocks(blocks);
    writeStoredJson(COMPOSER_BLOCKS_KEY, blocks);
  }, []);
  const setSelectedPipelineId = useCallback((id: string | null) => {
    setPipeline(id);
    if (id === null) removeStored(SELECTED_PIPELINE_KEY);
    else writeStored(SELECTED_PIPELINE_KEY, id);
  }, []);
  const setActiveServerPrompt = useCallback((prompt: ActiveServerPrompt | null) => {
    setServerPrompt(prompt);
    saveActiveServerPrompt(prompt);
  }, []);

  return {
    promptMode,
    setPromptMode,
    composerBlocks,
    setComposerBlocks,
    selectedPipelineId,
    setSelectedPipelineId,
    activeServerPrompt,
    setActiveServerPrompt,
  };
}
