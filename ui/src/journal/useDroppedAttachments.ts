import { useEffect, useRef } from 'react';
import { useLatest } from '../hooks/useLatest';
import { uploadEpisodeAttachment, type TrackingEntry } from '../commands';
import { fileBaseName } from '../components/fileNames';
import { errorText } from '../foundation/errors';
import type { JournalNotify, JournalTarget, JournalTracking, PendingAttachment } from './journalTypes';

export interface DroppedAttachmentsOptions {
  pending: PendingAttachment | null | undefined;
  target: JournalTarget | null | undefined;
  vaultPath: string;
  tracking: JournalTracking;
  onNotify: JournalNotify;
  onHandled: () => void;
}

export function dropKey(drop: PendingAttachment): string {
  return `${drop.entryId}:${drop.paths.join('|')}`;
}

// Files dropped on a timeline entry are copied into the episode's attachments folder and added
// to the entry. The same drop twice in a row is refused; when the drop, the episode or the vault
// changes mid-way, the files already stored are still added but nothing more is uploaded.
export function useDroppedAttachments({
  pending,
  target,
  vaultPath,
  tracking,
  onNotify,
  onHandled,
}: DroppedAttachmentsOptions): void {
  const lastHandled = useRef<string | null>(null);
  const inProgress = useRef<string | null>(null);
  const latestRef = useLatest({ pending, target, vaultPath, tracking, onNotify, onHandled });

  const key = pending ? dropKey(pending) : null;
  const targetKey = target ? `${target.patient}\u0000${target.specialty}\u0000${target.episode}` : null;

  useEffect(() => {
    const { pending: drop, target: where } = latestRef.current;
    if (!drop || !where || key === null) return;
    let cancelled = false;
    const run = async () => {
      const { tracking: journal, onNotify: notify, onHandled: handled, vaultPath: vault } = latestRef.current;
      if (key === lastHandled.current) {
        notify('That file is already attached to this entry', 'info');
        handled();
        return;
      }
      const entry: TrackingEntry | undefined = journal.entries.find((e) => e.id === drop.entryId);
      if (!entry) {
        notify('That timeline entry no longer exists', 'error');
        handled();
        return;
      }
      inProgress.current = key;
      const stored: string[] = [];
      const problems: string[] = [];
      for (const path of drop.paths) {
        if (cancelled) break;
        try {
          stored.push(
            await uploadEpisodeAttachment({
              patient: where.patient,
              specialty: where.specialty,
              episode: where.episode,
              sourcePath: path,
              vaultPath: vault || null,
            }),
          );
        } catch (e) {
          problems.push(`${fileBaseName(path)}: ${errorText(e)}`);
        }
      }
      if (stored.length > 0) {
        const current = latestRef.current.tracking.entries.find((e) => e.id === entry.id) ?? entry;
        try {
          await journal.updateEntry(entry.id, { attachments: [...current.attachments, ...stored] });
          if (!cancelled) lastHandled.current = key;
        } catch (e) {
          problems.push(errorText(e));
        }
      }
      if (cancelled) {
        if (inProgress.current === key) latestRef.current.onHandled();
        return;
      }
      inProgress.current = null;
      const n = stored.length;
      if (problems.length > 0) notify(`Attached ${n}. Problems: ${problems.join('; ')}`, 'warning');
      else notify(`Attached ${n} ${n === 1 ? 'file' : 'files'} to "${entry.title}"`, 'success');
      handled();
    };
    void run();
    return () => {
      cancelled = true;
    };
  }, [key, latestRef, targetKey, vaultPath]);
}
