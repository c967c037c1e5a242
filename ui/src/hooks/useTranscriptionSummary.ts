import { useCallback, useState } from 'react';
import { errorText, guardedInvoke, pseudonymizeText, restoreFormPseudonyms, stripThinking } from '../foundation';
import { completionArgs } from '../foundation/modelCall';
import { useSettings } from './useSettings';

// A summary of a transcription by the active model profile, with the person's and company's
// names protected.

export interface SummaryNames {
  personName?: string | null;
  companyName?: string | null;
}

export interface UseTranscriptionSummaryResult {
  summary: string;
  isSummarizing: boolean;
  error: string;
  summarize: (text: string, names?: SummaryNames) => Promise<void>;
  clear: () => void;
}

const TRANSCRIPTION_PLACEHOLDER = /\{\{\s*transcription\s*\}\}/gi;

export function summaryUserPrompt(template: string, protectedText: string): string {
  if (new RegExp(TRANSCRIPTION_PLACEHOLDER.source, 'i').test(template)) {
    return template.replace(TRANSCRIPTION_PLACEHOLDER, () => protectedText);
  }
  return `${template}\n\nTranscription:\n${protectedText}`;
}

export function useTranscriptionSummary(
  systemPrompt: string,
  userPromptTemplate: string,
): UseTranscriptionSummaryResult {
  const { settings } = useSettings();
  const [summary, setSummary] = useState('');
  const [isSummarizing, setIsSummarizing] = useState(false);
  const [error, setError] = useState('');

  const { activeProfile: profile, activeApiKey, llm } = settings;
  const endpoint = llm.credentials[profile.provider]?.endpoint;

  const summarize = useCallback(
    async (text: string, names: SummaryNames = {}) => {
      setError('');
      setSummary('');
      if (text.trim() === '') {
        setError('There is no transcription to summarise yet.');
        return;
      }
      if (!activeApiKey) {
        setError('Add an API key for the active profile in Settings → API Keys.');
        return;
      }
      const person = names.personName ?? '';
      const company = names.companyName ?? '';
      const userPrompt = summaryUserPrompt(userPromptTemplate, pseudonymizeText(text, person, company));
      setIsSummarizing(true);
      try {
        const answer = await guardedInvoke(
          'generate_report',
          completionArgs({ ...profile, apiKey: activeApiKey, endpoint }, systemPrompt, userPrompt),
          { mustNotContain: [person, company] },
        );
        setSummary(restoreFormPseudonyms(stripThinking(answer), person, company));
      } catch (e) {
        setError(errorText(e) || 'Failed to summarise the transcription.');
      } finally {
        setIsSummarizing(false);
      }
    },
    [activeApiKey, endpoint, profile, systemPrompt, userPromptTemplate],
  );

  const clear = useCallback(() => {
    setSummary('');
    setError('');
  }, []);

  return { summary, isSummarizing, error, summarize, clear };
}
