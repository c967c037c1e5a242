import { useCallback, useState } from 'react';
import { errorText, logger } from '../foundation';
import {
  getPatientMemory,
  savePatientMemory,
  synthesizeMemory,
  type MemorySynthesisRequest,
  type MemorySynthesisResult,
} from '../foundation/patientMemory';

export interface UsePatientMemoryResult {
  memory: string | null;
  loading: boolean;
  error: string | null;
  load: () => Promise<void>;
  save: (content: string) => Promise<void>;
  synthesize: (request: MemorySynthesisRequest) => Promise<MemorySynthesisResult>;
}

// The memory of one person for the person views.
export function usePatientMemory(
  personKey: string | null | undefined,
  vaultPath?: string | null,
): UsePatientMemoryResult {
  const [memory, setMemory] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    if (!personKey) return;
    setLoading(true);
    setError(null);
    try {
      setMemory(await getPatientMemory(personKey, vaultPath));
    } catch (e) {
      logger.error('Failed to load patient memory:', e);
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, [personKey, vaultPath]);

  const save = useCallback(
    async (content: string) => {
      if (!personKey) return;
      await savePatientMemory(personKey, content, vaultPath);
      setMemory(content);
    },
    [personKey, vaultPath],
  );

  const synthesize = useCallback(
    (request: MemorySynthesisRequest) => synthesizeMemory(personKey ?? '', vaultPath, request),
    [personKey, vaultPath],
  );

  return { memory, loading, error, load, save, synthesize };
}
