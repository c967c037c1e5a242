import type {
  AppointmentEntry,
  DossierEntry,
  EpisodeMetadata,
  InProgressReport,
  ReportMetadata,
  VaultIndex,
  VaultPersonEntry,
} from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function saveReport(args: Args<'save_report'>): Promise<string> {
  return call('save_report', args);
}

export function getReportContent(args: Args<'get_report_content'>): Promise<string> {
  return call('get_report_content', args);
}

export function updateReportContent(args: Args<'update_report_content'>): Promise<null> {
  return call('update_report_content', args);
}

export function getEpisodeReportsMetadata(args: Args<'get_episode_reports_metadata'>): Promise<ReportMetadata[]> {
  return call('get_episode_reports_metadata', args);
}

export function getLatestConsultationContext(args: Args<'get_latest_consultation_context'>): Promise<string | null> {
  return call('get_latest_consultation_context', args);
}

export function deleteVaultFile(args: Args<'delete_vault_file'>): Promise<null> {
  return call('delete_vault_file', args);
}

export function renameVaultFile(args: Args<'rename_vault_file'>): Promise<null> {
  return call('rename_vault_file', args);
}

export function releaseReport(args: Args<'release_report'>): Promise<null> {
  return call('release_report', args);
}

export function updateAppointmentDatetime(args: Args<'update_appointment_datetime'>): Promise<null> {
  return call('update_appointment_datetime', args);
}

export function updateReportWorkCapacity(args: Args<'update_report_work_capacity'>): Promise<null> {
  return call('update_report_work_capacity', args);
}

export function getEpisodeMetadata(args: Args<'get_episode_metadata'>): Promise<EpisodeMetadata | null> {
  return call('get_episode_metadata', args);
}

export function saveEpisodeMetadata(args: Args<'save_episode_metadata'>): Promise<null> {
  return call('save_episode_metadata', args);
}

export function closeEpisode(args: Args<'close_episode'>): Promise<string> {
  return call('close_episode', args);
}

export function reopenEpisode(args: Args<'reopen_episode'>): Promise<string> {
  return call('reopen_episode', args);
}

export function renameEpisode(args: Args<'rename_episode'>): Promise<null> {
  return call('rename_episode', args);
}

export function deleteEpisode(args: Args<'delete_episode'>): Promise<null> {
  return call('delete_episode', args);
}

export function renamePatient(args: Args<'rename_patient'>): Promise<null> {
  return call('rename_patient', args);
}

export function deletePatient(args: Args<'delete_patient'>): Promise<null> {
  return call('delete_patient', args);
}

export function addEpisodeReference(args: Args<'add_episode_reference'>): Promise<null> {
  return call('add_episode_reference', args);
}

export function removeEpisodeReference(args: Args<'remove_episode_reference'>): Promise<null> {
  return call('remove_episode_reference', args);
}

export function getVaultIndex(args: Args<'get_vault_index'>): Promise<VaultIndex> {
  return call('get_vault_index', args);
}

// The index with each episode's number of items in place of their names.
export function getVaultPersons(args: Args<'get_vault_persons'>): Promise<VaultIndex> {
  return call('get_vault_persons', args);
}

// One person's whole entry of the index, or null when the person folder is not there.
export function getPersonIndex(args: Args<'get_person_index'>): Promise<VaultPersonEntry | null> {
  return call('get_person_index', args);
}

export function getInProgressReports(args: Args<'get_in_progress_reports'>): Promise<InProgressReport[]> {
  return call('get_in_progress_reports', args);
}

export function listAppointments(args: Args<'list_appointments'>): Promise<AppointmentEntry[]> {
  return call('list_appointments', args);
}

export function getDossierContext(args: Args<'get_dossier_context'>): Promise<DossierEntry[]> {
  return call('get_dossier_context', args);
}

export function getDossierContextByScope(args: Args<'get_dossier_context_by_scope'>): Promise<DossierEntry[]> {
  return call('get_dossier_context_by_scope', args);
}
