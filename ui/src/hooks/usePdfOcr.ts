import { useCallback, useState } from 'react';
import { ocrDocument } from '../commands';
import { dialog } from '../shell';
import { modelProfileLabel } from '../foundation';
import { useSettings } from './useSettings';

// Text recognition of a PDF the user picks, by the active model profile. The document is sent
// whole; the recognition button asks the user first in a vault that protects names.

export interface OcrResult {
  markdown: string;
  fileName: string;
  filePath: string;
  modelProfile: string;
}

export interface UsePdfOcrResult {
  pickAndOcr: () => Promise<OcrResult | null>;
  loading: boolean;
  error: string;
  clearError: () => void;
}

export const OCR_KEY_MISSING = 'Add an API key for the active profile in Settings → API Keys.';

export function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1);
  return name || 'document.pdf';
}

export function usePdfOcr(): UsePdfOcrResult {
  const { settings } = useSettings();
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');

  const { activeProfile, activeApiKey, llm } = settings;
  const endpoint = llm.credentials[activeProfile.provider]?.endpoint;

  const pickAndOcr = useCallback(async (): Promise<OcrResult | null> => {
    setError('');
    const chosen = await dialog.open({
      title: 'Select a PDF to OCR',
      multiple: false,
      filters: [{ name: 'PDF', extensions: ['pdf'] }],
    });
    if (typeof chosen !== 'string') return null;
    if (!activeApiKey) {
      setError(OCR_KEY_MISSING);
      return null;
    }
    setLoading(true);
    try {
      const markdown = await ocrDocument({
        provider: activeProfile.provider,
        model: activeProfile.model,
        apiKey: activeApiKey,
        endpoint: endpoint || null,
        maxTokens: activeProfile.maxTokens,
        sourcePath: chosen,
      });
      return {
        markdown,
        fileName: fileNameOf(chosen),
        filePath: chosen,
        modelProfile: modelProfileLabel(activeProfile.name, activeProfile.provider, activeProfile.model),
      };
    } catch (e) {
      setError(typeof e === 'string' ? e : 'Failed to OCR the document.');
      return null;
    } finally {
      setLoading(false);
    }
  }, [activeApiKey, activeProfile, endpoint]);

  const clearError = useCallback(() => setError(''), []);

  return { pickAndOcr, loading, error, clearError };
}
