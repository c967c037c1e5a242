import { useCallback, useRef } from 'react';
import { readTodoFile, resolveVaultPath } from '../../commands';
import { errorText } from '../../foundation/errors';
import type { UseReportGenerationResult } from '../../hooks/useReportGeneration';
import type { UseVaultIndexResult } from '../../hooks/useVaultIndex';
import { opener, path } from '../../shell';
import { nameBeforeParen } from '../vaultNaming';

export interface VaultFileActionsDeps {
  vaultPath: string;
  generation: UseReportGenerationResult;
  vault: UseVaultIndexResult;
  // Transcribes a stored recording into the form's session text; the recording stays where it is.
  transcribeStored: (path: string) => Promise<void>;
}

// A fresh to-do list for a person whose file is missing or empty.
export function freshTodoList(patient: string): string {
  return `# Todos - ${nameBeforeParen(patient)}\n\n- [ ] \n`;
}

// What the sidebar opens from the vault's files: a person's to-do file into the report panel,
// and an episode's stored recordings, transcribed into the form or shown in the file manager.
export function useVaultFileActions(d: VaultFileActionsDeps) {
  const deps = useRef(d);
  deps.current = d;

  const onOpenTodoFile = useCallback(async (patient: string) => {
    const { vaultPath, generation, vault } = deps.current;
    try {
      const text = await readTodoFile({ patientName: patient, vaultPath: vaultPath || null });
      generation.setResult(text && text.trim() !== '' ? text : freshTodoList(patient));
      generation.setThinking('');
      generation.setGenerationStamp(null);
      vault.setCurrentReport({ patient, specialty: '', episode: '', filename: 'todo.md', status: null });
      generation.setStatus('done');
    } catch (e) {
      console.error('Failed to load todo.md:', e);
    }
  }, []);

  // The recording's file in the vault's real folder (the default vault's too).
  const recordingPath = async (patient: string, specialty: string, episode: string, file: string): Promise<string> => {
    const root = await resolveVaultPath({ vaultPath: deps.current.vaultPath || null });
    return path.join(root, patient, specialty, episode, 'Recordings', file);
  };

  const onTranscribeRecording = useCallback(
    async (patient: string, specialty: string, episode: string, file: string) => {
      try {
        await deps.current.transcribeStored(await recordingPath(patient, specialty, episode, file));
      } catch (e) {
        deps.current.generation.setError(errorText(e));
      }
    },
    [],
  );

  const onRevealRecording = useCallback(async (patient: string, specialty: string, episode: string, file: string) => {
    try {
      await opener.revealItemInDir(await recordingPath(patient, specialty, episode, file));
    } catch (e) {
      deps.current.generation.setError(errorText(e));
    }
  }, []);

  return { onOpenTodoFile, onTranscribeRecording, onRevealRecording };
}
