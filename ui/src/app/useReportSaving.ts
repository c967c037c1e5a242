import { useCallback, useState } from 'react';
import { useLatest } from '../hooks/useLatest';
import {
  createPrivateConsultation,
  ensureOrganizationExists,
  extractTodosToFile,
  linkPatientToCompany,
  releaseReport,
  saveEpisodeMetadata,
  saveRecordingToVault,
  saveReport,
  saveTodoFile,
  updateReportContent,
} from '../commands';
import { errorText } from '../foundation/errors';
import { localDateTimeString } from '../foundation/formData';
import type { ConsultationFormData } from '../foundation/types';
import type { UseConsultationFormResult } from '../hooks/useConsultationForm';
import type { UseReportGenerationResult } from '../hooks/useReportGeneration';
import type { CurrentReport, UseVaultIndexResult } from '../hooks/useVaultIndex';
import type { Notify, SaveState } from './types';
import { episodeNameOf, linkedRecordingName, personFolderOf, reportTitleOf } from './vaultNaming';

// What a stored or updated report hands to the follow-ups (person overview, memory, work capacity).
export interface StoredReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  reportMarkdown: string;
  reportDate: string;
  companyName: string;
}

export interface ReportSavingDeps {
  form: UseConsultationFormResult;
  generation: UseReportGenerationResult;
  vault: UseVaultIndexResult;
  vaultPath: string;
  privateMode: boolean;
  currentSpecialty: string;
  pendingAudio: string | null;
  setPendingAudio: (path: string | null) => void;
  raiseClearRecording: () => void;
  setShowFirstSickDayWarning: (show: boolean) => void;
  notify: Notify;
  recount: (patient: string, which?: 'todos' | 'referrals' | 'both') => Promise<void>;
  // Called after a report was stored or updated in an episode.
  onStored: (report: StoredReport) => void;
  // The report deletion of the sidebar, used for a draft's "Delete".
  deleteReport: (patient: string, episode: string, filename: string, specialty: string) => Promise<boolean>;
}

const savedForMs = 1500;

function lastSegment(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}

// Stores what the user wrote: a new consultation report into the right episode of the right
// person, an edited report or to-do file back into its file, the release of a draft, and a
// pending recording into the episode's recordings.
export function useReportSaving(d: ReportSavingDeps) {
  const depsRef = useLatest(d);
  const [saveState, setSaveState] = useState<SaveState>('idle');
  const [recordingSaveState, setRecordingSaveState] = useState<SaveState>('idle');

  const flashSaved = (set: (s: SaveState) => void) => {
    set('saved');
    setTimeout(() => set('idle'), savedForMs);
  };

  // The folder a report of the form goes into; in private mode the first save creates the
  // anonymous person, whose folder the form keeps for the later saves of the session.
  const personFolderForSave = useCallback(
    async (form: ConsultationFormData): Promise<string> => {
      const { privateMode, vaultPath } = depsRef.current;
      if (!privateMode) return personFolderOf(form);
      if (form.patient_name.startsWith('Private ')) return form.patient_name;
      const age = form.age.trim();
      const folder = await createPrivateConsultation({
        appointmentDatetime: form.appointment_datetime || localDateTimeString(),
        sex: form.sex.trim() || null,
        age: age === '' ? null : Number(age),
        vaultPath: vaultPath || null,
      });
      depsRef.current.form.setFormData((prev) => ({ ...prev, patient_name: folder, date_of_birth: '' }));
      return folder;
    },
    [depsRef],
  );

  const store = useCallback(async () => {
    const { form, generation, vault, vaultPath, currentSpecialty } = depsRef.current;
    const data = form.formData;
    const content = generation.result;
    const stamp = generation.generationStamp;
    const episode = episodeNameOf(data);
    setSaveState('saving');
    let patient: string;
    let filename: string;
    try {
      patient = await personFolderForSave(data);

      let recordingFilename: string | null = null;
      const audio = depsRef.current.pendingAudio;
      if (audio) {
        try {
          const stored = await saveRecordingToVault({
            sourcePath: audio,
            patientFolder: patient,
            episodeName: episode,
            specialty: currentSpecialty,
            vaultPath: vaultPath || '',
            targetFilename: linkedRecordingName(data),
            transcript: data.transcription.trim() || null,
          });
          recordingFilename = lastSegment(stored);
        } catch (e) {
          console.error('Failed to save linked recording:', e);
          depsRef.current.notify(
            `The recording could not be stored with the report and was left out: ${errorText(e)}`,
            'warning',
          );
        }
        // Stored or not, the recording never follows the form to the next person.
        depsRef.current.setPendingAudio(null);
        depsRef.current.raiseClearRecording();
      }

      filename = await saveReport({
        title: reportTitleOf(data),
        content,
        reportType: 'consultation',
        patientName: patient,
        episodeName: episode,
        specialty: currentSpecialty,
        vaultPath: vaultPath || null,
        reportDate: data.date,
        recordingFilename,
        appointmentDatetime: data.appointment_datetime || null,
        caseDetails: data.case_details.trim() || null,
        module: stamp?.module ?? null,
        promptHash: stamp?.promptHash ?? null,
        modelProfile: stamp?.modelProfile ?? null,
      });
      // From here on the text is the open report, so a second Save updates it.
      vault.setCurrentReport({ patient, specialty: currentSpecialty, episode, filename, status: null });
    } catch (e) {
      console.error('Save failed:', e);
      generation.setError(errorText(e));
      setSaveState('idle');
      return;
    }

    try {
      await extractTodosToFile({
        patientName: patient,
        episodeName: episode,
        specialty: currentSpecialty,
        reportFilename: filename,
        content,
        vaultPath: vaultPath || null,
      });
    } catch (e) {
      console.error('Failed to extract todos:', e);
    }

    try {
      await saveEpisodeMetadata({
        patient,
        episode,
        specialty: currentSpecialty,
        firstSickDayDate: data.first_sick_day_date,
        isPreventative: data.is_preventative,
        patientInfo: null,
        personId: null,
        companyName: data.company_name || null,
        vaultPath: vaultPath || null,
      });
      const company = data.company_name.trim();
      if (company !== '') {
        await ensureOrganizationExists({ name: company, organizationType: 'client', vaultPath: vaultPath || null });
        await linkPatientToCompany({ patient, companyName: company, vaultPath: vaultPath || null });
      }
    } catch (e) {
      console.error('Save failed:', e);
      generation.setError(errorText(e));
      setSaveState('idle');
      void vault.refreshVault();
      return;
    }

    void vault.refreshVault();
    void depsRef.current.recount(patient, 'todos');
    depsRef.current.onStored({
      patient,
      specialty: currentSpecialty,
      episode,
      filename,
      reportMarkdown: content,
      reportDate: data.date,
      companyName: data.company_name,
    });
    // An error line of an earlier attempt no longer holds once the report is stored.
    generation.setError('');
    flashSaved(setSaveState);
  }, [depsRef, personFolderForSave]);

  const saveAsNew = useCallback(async () => {
    const { form, generation, privateMode } = depsRef.current;
    if (generation.result === '') return;
    const data = form.formData;
    if (privateMode) {
      if (data.appointment_datetime === '') {
        generation.setError('An appointment date and time are required to save a private session.');
        return;
      }
      await store();
      return;
    }
    if (data.patient_name.trim() === '' || data.date === '') {
      generation.setError('Person Name and Date are required to save to Vuvod.');
      return;
    }
    if (!data.is_preventative && data.first_sick_day_date.trim() === '') {
      depsRef.current.setShowFirstSickDayWarning(true);
      return;
    }
    await store();
  }, [depsRef, store]);

  const update = useCallback(async (): Promise<boolean> => {
    const { form, generation, vault, vaultPath } = depsRef.current;
    const report: CurrentReport | null = vault.currentReport;
    const content = generation.result;
    if (content === '' || !report) return false;
    setSaveState('saving');
    try {
      if (report.filename === 'todo.md') {
        await saveTodoFile({ patientName: report.patient, content, vaultPath: vaultPath || null });
        void depsRef.current.recount(report.patient, 'both');
      } else {
        await updateReportContent({
          patient: report.patient,
          episode: report.episode,
          specialty: report.specialty || null,
          filename: report.filename,
          content,
          vaultPath: vaultPath || null,
        });
        if (report.episode) {
          depsRef.current.onStored({
            patient: report.patient,
            specialty: report.specialty,
            episode: report.episode,
            filename: report.filename,
            reportMarkdown: content,
            reportDate: form.formData.date,
            companyName: form.formData.company_name,
          });
        }
      }
      generation.setError('');
      flashSaved(setSaveState);
      return true;
    } catch (e) {
      console.error('Update failed:', e);
      generation.setError(`Failed to update: ${errorText(e)}`);
      setSaveState('idle');
      return false;
    }
  }, [depsRef]);

  const save = useCallback(async () => {
    if (depsRef.current.vault.currentReport) await update();
    else await saveAsNew();
  }, [depsRef, update, saveAsNew]);

  const release = useCallback(async () => {
    if (!(await update())) return;
    const { vault, generation, vaultPath } = depsRef.current;
    const report = vault.currentReport;
    if (!report) return;
    try {
      await releaseReport({
        patient: report.patient,
        episode: report.episode,
        specialty: report.specialty || null,
        filename: report.filename,
        vaultPath: vaultPath || null,
      });
      vault.setCurrentReport({ ...report, status: null });
    } catch (e) {
      generation.setError(`Failed to release report: ${errorText(e)}`);
    }
  }, [depsRef, update]);

  const deleteDraft = useCallback(async () => {
    const report = depsRef.current.vault.currentReport;
    if (!report) return;
    await depsRef.current.deleteReport(report.patient, report.episode, report.filename, report.specialty);
  }, [depsRef]);

  const cancelGeneration = useCallback(async () => {
    const { vault, generation, vaultPath } = depsRef.current;
    const report = vault.currentReport;
    if (!report) return;
    const ok = await generation.cancelBackgroundGeneration({ ...report, vaultPath: vaultPath || null });
    if (ok) {
      vault.setCurrentReport({ ...report, status: 'failed' });
      void vault.refreshVault();
    }
  }, [depsRef]);

  // Stores the pending recording (or the recording at `sourcePath`, which the form does not
  // hold) in the episode of the form; true when stored. The default vault (no vault path) takes
  // recordings as any other.
  const saveRecording = useCallback(
    async (sourcePath?: string): Promise<boolean> => {
      const { form, generation, vault, vaultPath, currentSpecialty } = depsRef.current;
      const held = sourcePath === undefined;
      const pendingAudio = held ? depsRef.current.pendingAudio : sourcePath;
      const data = form.formData;
      if (!pendingAudio) {
        generation.setError('No audio file to save. Record or upload an audio file first.');
        return false;
      }
      if (data.patient_name.trim() === '') {
        generation.setError('Person name is required to save the recording.');
        return false;
      }
      setRecordingSaveState('saving');
      try {
        await saveRecordingToVault({
          sourcePath: pendingAudio,
          patientFolder: personFolderOf(data),
          episodeName: episodeNameOf(data),
          specialty: currentSpecialty,
          vaultPath: vaultPath || '',
          transcript: data.transcription.trim() || null,
        });
        void vault.refreshVault();
        if (held) {
          depsRef.current.setPendingAudio(null);
          depsRef.current.raiseClearRecording();
        }
        generation.setError('');
        flashSaved(setRecordingSaveState);
        return true;
      } catch (e) {
        generation.setError(`Failed to save recording: ${errorText(e)}`);
        setRecordingSaveState('idle');
        return false;
      }
    },
    [depsRef],
  );

  // After a background dispatch the pending recording goes with the job. When it cannot be
  // stored the form lets go of it with a message, so it never follows the next person.
  const storeRecordingForJob = useCallback(async (): Promise<boolean> => {
    const audio = depsRef.current.pendingAudio;
    if (!audio) return true;
    if (await saveRecording()) return true;
    depsRef.current.setPendingAudio(null);
    depsRef.current.raiseClearRecording();
    depsRef.current.notify(
      `The recording could not be stored with the background report and was left out: ${audio}`,
      'warning',
    );
    return false;
  }, [depsRef, saveRecording]);

  return {
    saveState,
    recordingSaveState,
    save,
    saveAsNew,
    store,
    update,
    release,
    deleteDraft,
    cancelGeneration,
    saveRecording,
    storeRecordingForJob,
    personFolderForSave,
  };
}
