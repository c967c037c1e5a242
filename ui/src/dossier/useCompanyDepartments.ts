import { getCompanyMetadata } from '../commands';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { flattenDepartments, type DepartmentChoice } from './departments';

// The departments of a company scope as flat choices; none when the company has none or its
// record cannot be read.
export function useCompanyDepartments(company: string | undefined, vaultPath: string): DepartmentChoice[] {
  const answer = useCommandAnswer(company ? `${company}\n${vaultPath}` : null, () =>
    getCompanyMetadata({ companyName: company ?? '', vaultPath: vaultPath || null }).then((meta) =>
      flattenDepartments(meta.departments ?? []),
    ),
  );
  return answer.value ?? [];
}
