import { useCallback } from 'react';
import { useLatest } from '../../hooks/useLatest';
import {
  closeEpisode,
  deleteCase,
  deleteEpisode,
  deletePatient,
  moveEpisode,
  moveReport,
  reopenEpisode,
} from '../../commands';
import { errorText } from '../../foundation/errors';
import type { ConfirmRequest } from '../../hooks/useConfirm';
import type { CurrentReport } from '../../hooks/useVaultIndex';
import type { MoveItemTarget } from '../dialogs/pageDialog';
import type { EpisodeTarget, Notify, SelectedEpisode } from '../types';

// The sidebar's actions that remove, close, reopen and move persons, episodes, cases and reports.
// Each asks before it destroys anything, keeps the open report and the selected episode pointing
// at the right place, refreshes the index, and reports a failure as an error toast.

export interface VaultItemActionsDeps {
  vaultPath: string;
  confirm: (request: ConfirmRequest) => Promise<boolean>;
  currentReport: CurrentReport | null;
  setCurrentReport: (report: CurrentReport | null) => void;
  refreshVault: () => Promise<void>;
  // Empties the report area (the generation hook's `clearResult`).
  clearResult: () => void;
  deleteReport: (patient: string, episode: string, filename: string, specialty?: string) => Promise<boolean>;
  selectedEpisode: SelectedEpisode | null;
  setSelectedEpisode: (episode: SelectedEpisode | null) => void;
  closeTarget: EpisodeTarget | null;
  moveTarget: MoveItemTarget | null;
  setMoveTarget: (target: MoveItemTarget | null) => void;
  notify: Notify;
}

export interface VaultItemActions {
  onDeletePerson: (patient: string) => Promise<void>;
  onDeleteEpisode: (patient: string, episode: string, specialty: string) => Promise<void>;
  onDeleteCase: (patient: string, caseId: string) => Promise<void>;
  onReopenEpisode: (patient: string, episode: string, specialty: string) => Promise<void>;
  onConfirmCloseEpisode: (closedDate: string) => Promise<void>;
  onEpisodeRenamed: (patient: string, specialty: string, oldName: string, newName: string) => void;
  onConfirmMoveItem: (choice: { toSpecialty: string; toEpisode?: string }) => Promise<void>;
  onDeleteReport: (patient: string, episode: string, filename: string, specialty: string) => Promise<boolean>;
}

export function useVaultItemActions(deps: VaultItemActionsDeps): VaultItemActions {
  const ref = useLatest(deps);

  const clearPanel = useCallback(() => {
    ref.current.clearResult();
    ref.current.setCurrentReport(null);
  }, [ref]);

  const onDeletePerson = useCallback(
    async (patient: string) => {
      const d = ref.current;
      const ok = await d.confirm({
        title: 'Delete person?',
        message: `This deletes ${patient} and everything filed under them — every episode, report and todo. It cannot be undone.`,
        confirmLabel: 'Delete everything',
        variant: 'danger',
        focusCancel: true,
      });
      if (!ok) return;
      try {
        await deletePatient({ patient, vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't delete the person — ${errorText(e)}`, 'error');
        return;
      }
      if (ref.current.currentReport?.patient === patient) clearPanel();
      await ref.current.refreshVault();
    },
    [clearPanel, ref],
  );

  const onDeleteEpisode = useCallback(
    async (patient: string, episode: string, specialty: string) => {
      const d = ref.current;
      const ok = await d.confirm({
        title: 'Delete episode?',
        message: `This deletes ${episode} and every report inside it. It cannot be undone.`,
        confirmLabel: 'Delete episode',
        variant: 'danger',
      });
      if (!ok) return;
      try {
        await deleteEpisode({ patient, episode, specialty: specialty || null, vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't delete the episode — ${errorText(e)}`, 'error');
        return;
      }
      const open = ref.current.currentReport;
      if (open && open.patient === patient && open.episode === episode) clearPanel();
      await ref.current.refreshVault();
    },
    [clearPanel, ref],
  );

  const onDeleteCase = useCallback(
    async (patient: string, caseId: string) => {
      const d = ref.current;
      const ok = await d.confirm({
        title: 'Delete case?',
        message: 'Episodes stay in the vault — they are only unlinked from this case.',
        confirmLabel: 'Delete case',
        variant: 'danger',
        focusCancel: true,
      });
      if (!ok) return;
      try {
        await deleteCase({ patient, caseId, vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't delete the case — ${errorText(e)}`, 'error');
        return;
      }
      await ref.current.refreshVault();
    },
    [ref],
  );

  // The open report follows its episode's new folder name.
  const followEpisode = useCallback(
    (patient: string, episode: string, newName: string) => {
      const open = ref.current.currentReport;
      if (open && open.patient === patient && open.episode === episode)
        ref.current.setCurrentReport({ ...open, episode: newName });
    },
    [ref],
  );

  const onReopenEpisode = useCallback(
    async (patient: string, episode: string, specialty: string) => {
      const d = ref.current;
      const ok = await d.confirm({
        title: 'Reopen episode?',
        message: 'The episode moves back to active, so new sessions can be added to it.',
        confirmLabel: 'Reopen',
        variant: 'default',
      });
      if (!ok) return;
      let reopened: string;
      try {
        reopened = await reopenEpisode({ patient, episode, specialty, vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't reopen the episode — ${errorText(e)}`, 'error');
        return;
      }
      followEpisode(patient, episode, reopened);
      await ref.current.refreshVault();
    },
    [followEpisode, ref],
  );

  const onConfirmCloseEpisode = useCallback(
    async (closedDate: string) => {
      const d = ref.current;
      const target = d.closeTarget;
      if (!target || closedDate.trim() === '') return;
      let closed: string;
      try {
        closed = await closeEpisode({ ...target, closedDate: closedDate.trim(), vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't close the episode — ${errorText(e)}`, 'error');
        return;
      }
      followEpisode(target.patient, target.episode, closed);
      await ref.current.refreshVault();
    },
    [followEpisode, ref],
  );

  const onEpisodeRenamed = useCallback(
    (patient: string, specialty: string, oldName: string, newName: string) => {
      const d = ref.current;
      const open = d.currentReport;
      if (open && open.patient === patient && open.specialty === specialty && open.episode === oldName) {
        d.setCurrentReport({ ...open, episode: newName });
      }
      const selected = d.selectedEpisode;
      if (
        selected &&
        selected.patient === patient &&
        selected.specialty === specialty &&
        selected.episode === oldName
      ) {
        d.setSelectedEpisode({ patient, specialty, episode: newName });
      }
    },
    [ref],
  );

  const onConfirmMoveItem = useCallback(
    async (choice: { toSpecialty: string; toEpisode?: string }) => {
      const d = ref.current;
      const target = d.moveTarget;
      if (!target) return;
      try {
        const open = d.currentReport;
        if (target.kind === 'episode') {
          await moveEpisode({
            patient: target.patient,
            fromSpecialty: target.fromSpecialty,
            toSpecialty: choice.toSpecialty,
            episode: target.episode,
            vaultPath: d.vaultPath,
          });
          if (
            open &&
            open.patient === target.patient &&
            open.episode === target.episode &&
            open.specialty === target.fromSpecialty
          ) {
            d.setCurrentReport({ ...open, specialty: choice.toSpecialty });
          }
        } else {
          const toEpisode = choice.toEpisode ?? target.fromEpisode;
          await moveReport({
            patient: target.patient,
            fromSpecialty: target.fromSpecialty,
            fromEpisode: target.fromEpisode,
            toSpecialty: choice.toSpecialty,
            toEpisode,
            filename: target.filename,
            vaultPath: d.vaultPath,
          });
          if (
            open &&
            open.patient === target.patient &&
            open.episode === target.fromEpisode &&
            open.specialty === target.fromSpecialty &&
            open.filename === target.filename
          ) {
            d.setCurrentReport({ ...open, specialty: choice.toSpecialty, episode: toEpisode });
          }
        }
      } catch (e) {
        console.error('Move failed:', e);
        d.notify(`Couldn't move that item — ${errorText(e)}`, 'error');
        return;
      }
      ref.current.setMoveTarget(null);
      await ref.current.refreshVault();
    },
    [ref],
  );

  const onDeleteReport = useCallback(
    async (patient: string, episode: string, filename: string, specialty: string) => {
      const d = ref.current;
      const ok = await d.confirm({
        title: 'Delete report?',
        message: `Delete "${filename}"? This action cannot be undone.`,
        confirmLabel: 'Delete',
        cancelLabel: 'Cancel',
        variant: 'danger',
        focusCancel: true,
      });
      if (!ok) return false;
      const open = d.currentReport;
      const wasOpen = !!open && open.patient === patient && open.episode === episode && open.filename === filename;
      const deleted = await d.deleteReport(patient, episode, filename, specialty);
      if (deleted && wasOpen) ref.current.clearResult();
      return deleted;
    },
    [ref],
  );

  return {
    onDeletePerson,
    onDeleteEpisode,
    onDeleteCase,
    onReopenEpisode,
    onConfirmCloseEpisode,
    onEpisodeRenamed,
    onConfirmMoveItem,
    onDeleteReport,
  };
}
