import type { CompanyMetadata } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function getAllCompanies(args: Args<'get_all_companies'>): Promise<CompanyMetadata[]> {
  return call('get_all_companies', args);
}

export function getCompanyMetadata(args: Args<'get_company_metadata'>): Promise<CompanyMetadata> {
  return call('get_company_metadata', args);
}

export function saveCompanyMetadata(args: Args<'save_company_metadata'>): Promise<null> {
  return call('save_company_metadata', args);
}

export function deleteCompanyMetadata(args: Args<'delete_company_metadata'>): Promise<null> {
  return call('delete_company_metadata', args);
}

export function renameCompany(args: Args<'rename_company'>): Promise<null> {
  return call('rename_company', args);
}

export function getOrganizationsByType(args: Args<'get_organizations_by_type'>): Promise<string[]> {
  return call('get_organizations_by_type', args);
}

export function ensureOrganizationExists(args: Args<'ensure_organization_exists'>): Promise<boolean> {
  return call('ensure_organization_exists', args);
}

export function addDepartment(args: Args<'add_department'>): Promise<null> {
  return call('add_department', args);
}

export function saveDepartments(args: Args<'save_departments'>): Promise<null> {
  return call('save_departments', args);
}
