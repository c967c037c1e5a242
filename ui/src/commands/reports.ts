import type { Args, Result } from './map.gen';
import { call } from './call';
import { invokeAddress, invokeBytes } from '../shell';

export function saveReport(args: Args<'save_report'>): Promise<Result<'save_report'>> {
  return call('save_report', args);
}

export function getReportContent(args: Args<'get_report_content'>): Promise<Result<'get_report_content'>> {
  return call('get_report_content', args);
}

export function updateReportContent(args: Args<'update_report_content'>): Promise<Result<'update_report_content'>> {
  return call('update_report_content', args);
}

export function getEpisodeReportsMetadata(
  args: Args<'get_episode_reports_metadata'>,
): Promise<Result<'get_episode_reports_metadata'>> {
  return call('get_episode_reports_metadata', args);
}

export function getLatestConsultationContext(
  args: Args<'get_latest_consultation_context'>,
): Promise<Result<'get_latest_consultation_context'>> {
  return call('get_latest_consultation_context', args);
}

export function deleteVaultFile(args: Args<'delete_vault_file'>): Promise<Result<'delete_vault_file'>> {
  return call('delete_vault_file', args);
}

export function renameVaultFile(args: Args<'rename_vault_file'>): Promise<Result<'rename_vault_file'>> {
  return call('rename_vault_file', args);
}

export function releaseReport(args: Args<'release_report'>): Promise<Result<'release_report'>> {
  return call('release_report', args);
}

export function updateAppointmentDatetime(
  args: Args<'update_appointment_datetime'>,
): Promise<Result<'update_appointment_datetime'>> {
  return call('update_appointment_datetime', args);
}

export function updateReportWorkCapacity(
  args: Args<'update_report_work_capacity'>,
): Promise<Result<'update_report_work_capacity'>> {
  return call('update_report_work_capacity', args);
}

export function getEpisodeMetadata(args: Args<'get_episode_metadata'>): Promise<Result<'get_episode_metadata'>> {
  return call('get_episode_metadata', args);
}

export function saveEpisodeMetadata(args: Args<'save_episode_metadata'>): Promise<Result<'save_episode_metadata'>> {
  return call('save_episode_metadata', args);
}

export function closeEpisode(args: Args<'close_episode'>): Promise<Result<'close_episode'>> {
  return call('close_episode', args);
}

export function reopenEpisode(args: Args<'reopen_episode'>): Promise<Result<'reopen_episode'>> {
  return call('reopen_episode', args);
}

export function renameEpisode(args: Args<'rename_episode'>): Promise<Result<'rename_episode'>> {
  return call('rename_episode', args);
}

export function deleteEpisode(args: Args<'delete_episode'>): Promise<Result<'delete_episode'>> {
  return call('delete_episode', args);
}

export function renamePatient(args: Args<'rename_patient'>): Promise<Result<'rename_patient'>> {
  return call('rename_patient', args);
}

export function deletePatient(args: Args<'delete_patient'>): Promise<Result<'delete_patient'>> {
  return call('delete_patient', args);
}

export function addEpisodeReference(args: Args<'add_episode_reference'>): Promise<Result<'add_episode_reference'>> {
  return call('add_episode_reference', args);
}

export function removeEpisodeReference(
  args: Args<'remove_episode_reference'>,
): Promise<Result<'remove_episode_reference'>> {
  return call('remove_episode_reference', args);
}

export function getVaultIndex(args: Args<'get_vault_index'>): Promise<Result<'get_vault_index'>> {
  return call('get_vault_index', args);
}

// The index with each episode's number of items in place of their names.
export function getVaultPersons(args: Args<'get_vault_persons'>): Promise<Result<'get_vault_persons'>> {
  return call('get_vault_persons', args);
}

// The persons index of the vault's last read on this machine, or null when none is kept.
export function getCachedVaultPersons(
  args: Args<'get_cached_vault_persons'>,
): Promise<Result<'get_cached_vault_persons'>> {
  return call('get_cached_vault_persons', args);
}

// One person's whole entry of the index, or null when the person folder is not there.
export function getPersonIndex(args: Args<'get_person_index'>): Promise<Result<'get_person_index'>> {
  return call('get_person_index', args);
}

export function getInProgressReports(
  args: Args<'get_in_progress_reports'>,
): Promise<Result<'get_in_progress_reports'>> {
  return call('get_in_progress_reports', args);
}

export function listAppointments(args: Args<'list_appointments'>): Promise<Result<'list_appointments'>> {
  return call('list_appointments', args);
}

// The answer of list_appointments as the unread bytes of its envelope, piece by piece as they
// arrive, for a page that reads it off its main thread; undefined where the bridge answers
// values only.
export function listAppointmentsBytes(
  args: Args<'list_appointments'>,
): Promise<ReadableStream<Uint8Array>> | undefined {
  return invokeBytes('list_appointments', args);
}

// The address from which a worker of the page fetches the answer of list_appointments
// itself; undefined where the bridge has none.
export function listAppointmentsAddress(args: Args<'list_appointments'>): string | undefined {
  return invokeAddress('list_appointments', args);
}

export function getDossierContext(args: Args<'get_dossier_context'>): Promise<Result<'get_dossier_context'>> {
  return call('get_dossier_context', args);
}

export function getDossierContextByScope(
  args: Args<'get_dossier_context_by_scope'>,
): Promise<Result<'get_dossier_context_by_scope'>> {
  return call('get_dossier_context_by_scope', args);
}
