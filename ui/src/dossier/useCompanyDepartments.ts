import { useEffect, useState } from 'react';
import { getCompanyMetadata } from '../commands';
import { flattenDepartments, type DepartmentChoice } from './departments';

// The departments of a company scope as flat choices; none when the company has none or its
// record cannot be read.
export function useCompanyDepartments(company: string | undefined, vaultPath: string): DepartmentChoice[] {
  const [choices, setChoices] = useState<DepartmentChoice[]>([]);
  useEffect(() => {
    setChoices([]);
    if (!company) return;
    let live = true;
    getCompanyMetadata({ companyName: company, vaultPath: vaultPath || null })
      .then((meta) => live && setChoices(flattenDepartments(meta.departments ?? [])))
      .catch(() => live && setChoices([]));
    return () => {
      live = false;
    };
  }, [company, vaultPath]);
  return choices;
}
