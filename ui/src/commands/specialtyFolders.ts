import type { Args, Result } from './map.gen';
import { call } from './call';

export function getSpecialtiesList(args: Args<'get_specialties_list'>): Promise<Result<'get_specialties_list'>> {
  return call('get_specialties_list', args);
}

export function saveSpecialtiesList(args: Args<'save_specialties_list'>): Promise<Result<'save_specialties_list'>> {
  return call('save_specialties_list', args);
}

export function createSpecialtyFolder(
  args: Args<'create_specialty_folder'>,
): Promise<Result<'create_specialty_folder'>> {
  return call('create_specialty_folder', args);
}

export function createConsultation(args: Args<'create_consultation'>): Promise<Result<'create_consultation'>> {
  return call('create_consultation', args);
}

export function renameConsultation(args: Args<'rename_consultation'>): Promise<Result<'rename_consultation'>> {
  return call('rename_consultation', args);
}

export function saveConsultationNote(args: Args<'save_consultation_note'>): Promise<Result<'save_consultation_note'>> {
  return call('save_consultation_note', args);
}

export function readConsultationNote(args: Args<'read_consultation_note'>): Promise<Result<'read_consultation_note'>> {
  return call('read_consultation_note', args);
}

export function uploadSpecialtyFile(args: Args<'upload_specialty_file'>): Promise<Result<'upload_specialty_file'>> {
  return call('upload_specialty_file', args);
}

export function uploadConsultationFile(
  args: Args<'upload_consultation_file'>,
): Promise<Result<'upload_consultation_file'>> {
  return call('upload_consultation_file', args);
}

export function uploadEpisodeAttachment(
  args: Args<'upload_episode_attachment'>,
): Promise<Result<'upload_episode_attachment'>> {
  return call('upload_episode_attachment', args);
}

export function getSpecialtyFiles(args: Args<'get_specialty_files'>): Promise<Result<'get_specialty_files'>> {
  return call('get_specialty_files', args);
}

export function getConsultationFiles(args: Args<'get_consultation_files'>): Promise<Result<'get_consultation_files'>> {
  return call('get_consultation_files', args);
}

export function deleteSpecialtyFile(args: Args<'delete_specialty_file'>): Promise<Result<'delete_specialty_file'>> {
  return call('delete_specialty_file', args);
}

export function deleteConsultationFile(
  args: Args<'delete_consultation_file'>,
): Promise<Result<'delete_consultation_file'>> {
  return call('delete_consultation_file', args);
}
