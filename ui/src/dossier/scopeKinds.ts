// What kind of dossier a question scope names, and the texts that follow from it.
import type { DossierScope } from '../foundation/dossierNames';

export function isCompanyScope(scope: DossierScope): boolean {
  return Boolean(scope.company);
}

export function isEpisodeScope(scope: DossierScope): boolean {
  return !isCompanyScope(scope) && Boolean(scope.patient && scope.episode && !scope.filename);
}

export function introText(scope: DossierScope): string {
  if (scope.filename) return 'I will answer based on this single report.';
  if (scope.episode) return 'I will answer based on all reports in this sick leave episode.';
  if (scope.patient) return 'I will answer based on all reports across all sick leaves for this person.';
  return 'I will answer based on all reports for every person in this company.';
}

export interface ScopeFilters {
  department: string;
  includeSubDepartments: boolean;
  fromDate: string;
  toDate: string;
  includeReferences: boolean;
}

// The scope as it is sent: company kinds carry the filters, the episode kind its linked-episodes
// choice; an empty department means all departments.
export function effectiveScope<T extends DossierScope>(scope: T, filters: ScopeFilters): T {
  if (isCompanyScope(scope)) {
    const next: T = {
      ...scope,
      includeSubDepartments: filters.includeSubDepartments,
      fromDate: filters.fromDate,
      toDate: filters.toDate,
    };
    if (filters.department) next.department = filters.department;
    else delete next.department;
    return next;
  }
  if (isEpisodeScope(scope)) return { ...scope, includeReferences: filters.includeReferences };
  return scope;
}
