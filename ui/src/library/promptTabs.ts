import type { LibraryManagerActions, PromptKey } from './libraryTypes';

export interface PromptTabConfig {
  key: PromptKey;
  heading: string;
  explanation: string;
  expandedTitle: string;
}

// The four prompt tabs, built alike.
export const promptTabs: Record<PromptKey, PromptTabConfig> = {
  systemPrompt: {
    key: 'systemPrompt',
    heading: 'System Prompt',
    explanation:
      "Master instructions sent to the AI for report generation. Combined with each domain's own prompt (set in the Domains tab).",
    expandedTitle: 'Editing System Prompt',
  },
  dossierQaPrompt: {
    key: 'dossierQaPrompt',
    heading: 'Dossier Q&A Prompt',
    explanation: 'Instructions sent to the AI when you use "Ask Question" on a dossier.',
    expandedTitle: 'Editing Dossier Q&A Prompt',
  },
  summarySystemPrompt: {
    key: 'summarySystemPrompt',
    heading: 'Summary System Prompt',
    explanation: 'Instructions sent to the AI when you click "Summarize" on a transcription.',
    expandedTitle: 'Editing Summary System Prompt',
  },
  summaryUserPrompt: {
    key: 'summaryUserPrompt',
    heading: 'Summary User Prompt',
    explanation: 'The request sent to the AI. Use {{transcription}} where the transcription text should go.',
    expandedTitle: 'Editing Summary User Prompt',
  },
};

export function promptUpdater(actions: LibraryManagerActions, key: PromptKey): (text: string) => void {
  switch (key) {
    case 'systemPrompt':
      return actions.updateSystemPrompt;
    case 'dossierQaPrompt':
      return actions.updateDossierQaPrompt;
    case 'summarySystemPrompt':
      return actions.updateSummarySystemPrompt;
    case 'summaryUserPrompt':
      return actions.updateSummaryUserPrompt;
  }
}

export function promptResetter(actions: LibraryManagerActions, key: PromptKey): () => void {
  switch (key) {
    case 'systemPrompt':
      return actions.resetSystemPrompt;
    case 'dossierQaPrompt':
      return actions.resetDossierQaPrompt;
    case 'summarySystemPrompt':
      return actions.resetSummarySystemPrompt;
    case 'summaryUserPrompt':
      return actions.resetSummaryUserPrompt;
  }
}
