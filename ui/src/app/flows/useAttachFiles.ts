import { useCallback, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { ocrDocument, saveReport, uploadEpisodeAttachment } from '../../commands';
import { importedDocumentTitle, type AttachTarget, type DroppedFile } from '../../components';
import { errorText } from '../../foundation/errors';
import { isProtectedMode } from '../../foundation/privacyMode';
import { modelProfileLabel } from '../../foundation/provenance';
import type { Notify } from '../types';

export interface AttachProfile {
  name: string;
  provider: string;
  model: string;
  maxTokens: number;
}

export interface AttachFilesDeps {
  vaultPath: string;
  profile: AttachProfile;
  apiKey: string;
  // The credential endpoint of the profile's provider; empty when none.
  endpoint: string;
  refreshVault: () => Promise<unknown> | void;
  clearDrop: () => void;
  notify: Notify;
}

// The one summary toast of an attach run.
export function attachSummary(
  total: number,
  stored: number,
  read: number,
  problems: string[],
): { message: string; kind: 'success' | 'warning' | 'error' } {
  if (problems.length > 0) {
    return {
      message: `Saved ${stored} of ${total}. Problems: ${problems.join('; ')}`,
      kind: stored > 0 ? 'warning' : 'error',
    };
  }
  const files = `Saved ${stored} file${stored === 1 ? '' : 's'}`;
  return { message: read > 0 ? `${files}, read text from ${read}` : files, kind: 'success' };
}

// Files dropped on the window, stored as attachments of an episode; documents whose text can be
// read are read by the active model and filed as imported reports beside them. Every file is
// tried; one toast sums up what was stored, what was read and what went wrong.
export function useAttachFiles(d: AttachFilesDeps) {
  const depsRef = useLatest(d);
  const [attaching, setAttaching] = useState(false);

  const attach = useCallback(
    async (files: DroppedFile[], target: AttachTarget, readText: boolean, sendAgreed: boolean) => {
      setAttaching(true);
      const { profile, apiKey, endpoint, vaultPath } = depsRef.current;
      const vault = vaultPath || null;
      let stored = 0;
      let read = 0;
      const problems: string[] = [];
      for (const file of files) {
        try {
          const attachment = await uploadEpisodeAttachment({
            patient: target.patient,
            specialty: target.specialty,
            episode: target.episode,
            sourcePath: file.path,
            vaultPath: vault,
          });
          stored += 1;
          if (!readText || !file.canExtractText) continue;
          if (isProtectedMode() && !sendAgreed) {
            problems.push(`${file.name}: not sent — this vault protects names`);
            continue;
          }
          if (!apiKey) {
            problems.push(`${file.name}: no API key for the active profile`);
            continue;
          }
          const text = await ocrDocument({
            provider: profile.provider,
            model: profile.model,
            apiKey,
            endpoint: endpoint || null,
            maxTokens: profile.maxTokens,
            sourcePath: file.path,
          });
          await saveReport({
            title: importedDocumentTitle(file.name),
            content: text,
            reportType: 'Imported document',
            patientName: target.patient,
            episodeName: target.episode,
            specialty: target.specialty,
            vaultPath: vault,
            attachmentFilename: attachment,
            module: 'core',
            modelProfile: modelProfileLabel(profile.name, profile.provider, profile.model),
          });
          read += 1;
        } catch (e) {
          problems.push(`${file.name}: ${errorText(e)}`);
        }
      }
      setAttaching(false);
      depsRef.current.clearDrop();
      void depsRef.current.refreshVault();
      const summary = attachSummary(files.length, stored, read, problems);
      depsRef.current.notify(summary.message, summary.kind);
    },
    [depsRef],
  );

  return { attaching, attach };
}
