import type { Args, Result } from './map.gen';
import { call } from './call';

export function createPatient(args: Args<'create_patient'>): Promise<Result<'create_patient'>> {
  return call('create_patient', args);
}

export function createPrivateConsultation(
  args: Args<'create_private_consultation'>,
): Promise<Result<'create_private_consultation'>> {
  return call('create_private_consultation', args);
}

export function getPatientMetadata(args: Args<'get_patient_metadata'>): Promise<Result<'get_patient_metadata'>> {
  return call('get_patient_metadata', args);
}

export function savePatientMetadata(args: Args<'save_patient_metadata'>): Promise<Result<'save_patient_metadata'>> {
  return call('save_patient_metadata', args);
}

export function linkPatientToCompany(
  args: Args<'link_patient_to_company'>,
): Promise<Result<'link_patient_to_company'>> {
  return call('link_patient_to_company', args);
}

export function checkDuplicatePerson(args: Args<'check_duplicate_person'>): Promise<Result<'check_duplicate_person'>> {
  return call('check_duplicate_person', args);
}

export function getAllPersonsSummary(
  args: Args<'get_all_persons_summary'>,
): Promise<Result<'get_all_persons_summary'>> {
  return call('get_all_persons_summary', args);
}

export function getProfessionals(args: Args<'get_professionals'>): Promise<Result<'get_professionals'>> {
  return call('get_professionals', args);
}

export function getPatientsByCompany(
  args: Args<'get_patients_by_company'>,
): Promise<Result<'get_patients_by_company'>> {
  return call('get_patients_by_company', args);
}
