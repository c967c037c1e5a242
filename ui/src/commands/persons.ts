import type { PersonMetadata, PersonSummary } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function createPatient(args: Args<'create_patient'>): Promise<string> {
  return call('create_patient', args);
}

export function createPrivateConsultation(args: Args<'create_private_consultation'>): Promise<string> {
  return call('create_private_consultation', args);
}

export function getPatientMetadata(args: Args<'get_patient_metadata'>): Promise<PersonMetadata> {
  return call('get_patient_metadata', args);
}

export function savePatientMetadata(args: Args<'save_patient_metadata'>): Promise<null> {
  return call('save_patient_metadata', args);
}

export function linkPatientToCompany(args: Args<'link_patient_to_company'>): Promise<null> {
  return call('link_patient_to_company', args);
}

export function checkDuplicatePerson(args: Args<'check_duplicate_person'>): Promise<string[]> {
  return call('check_duplicate_person', args);
}

export function getAllPersonsSummary(args: Args<'get_all_persons_summary'>): Promise<PersonSummary[]> {
  return call('get_all_persons_summary', args);
}

export function getProfessionals(args: Args<'get_professionals'>): Promise<PersonSummary[]> {
  return call('get_professionals', args);
}

export function getPatientsByCompany(args: Args<'get_patients_by_company'>): Promise<string[]> {
  return call('get_patients_by_company', args);
}
