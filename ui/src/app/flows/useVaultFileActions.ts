import { useCallback } from 'react';
import { useLatest } from '../../hooks/useLatest';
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
  const depsRef = useLatest(d);

  const onOpenTodoFile = useCallback(
    async (patient: string) => {
      const { vaultPath, generation, vault } = depsRef.current;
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
    },
    [depsRef],
  );

  // The recording's file in the vault's real folder (the default vault's too).
  const recordingPath = useCallback(
    async (patient: string, specialty: string, episode: string, file: string): Promise<string> => {
      const root = await resolveVaultPath({ vaultPath: depsRef.current.vaultPath || null });
      return path.join(root, patient, specialty, episode, 'Recordings', file);
    },
    [depsRef],
  );

  const onTranscribeRecording = useCallback(
    async (patient: string, specialty: string, episode: string, file: string) => {
      try {
        await depsRef.current.transcribeStored(await recordingPath(patient, specialty, episode, file));
      } catch (e) {
        depsRef.current.generation.setError(errorText(e));
      }
    },
    [depsRef, recordingPath],
  );

  const onRevealRecording = useCallback(
    async (patient: string, specialty: string, episode: string, file: string) => {
      try {
        await opener.revealItemInDir(await recordingPath(patient, specialty, episode, file));
      } catch (e) {
        depsRef.current.generation.setError(errorText(e));
      }
    },
    [depsRef, recordingPath],
  );

  return { onOpenTodoFile, onTranscribeRecording, onRevealRecording };
}
