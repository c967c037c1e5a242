import type { Args, Result } from './map.gen';
import { call } from './call';

export function getAllCompanies(args: Args<'get_all_companies'>): Promise<Result<'get_all_companies'>> {
  return call('get_all_companies', args);
}

export function getCompanyMetadata(args: Args<'get_company_metadata'>): Promise<Result<'get_company_metadata'>> {
  return call('get_company_metadata', args);
}

export function saveCompanyMetadata(args: Args<'save_company_metadata'>): Promise<Result<'save_company_metadata'>> {
  return call('save_company_metadata', args);
}

export function deleteCompanyMetadata(
  args: Args<'delete_company_metadata'>,
): Promise<Result<'delete_company_metadata'>> {
  return call('delete_company_metadata', args);
}

export function renameCompany(args: Args<'rename_company'>): Promise<Result<'rename_company'>> {
  return call('rename_company', args);
}

export function getOrganizationsByType(
  args: Args<'get_organizations_by_type'>,
): Promise<Result<'get_organizations_by_type'>> {
  return call('get_organizations_by_type', args);
}

export function ensureOrganizationExists(
  args: Args<'ensure_organization_exists'>,
): Promise<Result<'ensure_organization_exists'>> {
  return call('ensure_organization_exists', args);
}

export function addDepartment(args: Args<'add_department'>): Promise<Result<'add_department'>> {
  return call('add_department', args);
}

export function saveDepartments(args: Args<'save_departments'>): Promise<Result<'save_departments'>> {
  return call('save_departments', args);
}
