import { useMemo } from 'react';
import type { CompanyMetadata, VaultIndex } from '../../commands';
import { Button } from '../../components';
import { CompanyTreeNode } from './CompanyTreeNode';
import { SidebarEmptyState } from './SidebarEmptyState';
import { TreeRow } from './TreeRow';
import { leaveTreeOnTab } from './treeTabExit';

export type CompanySection = 'client' | 'arbodienst' | 'referral';

export interface CompanyGroupListProps {
  companies: CompanyMetadata[];
  vaultIndex: VaultIndex;
  searchQuery: string;
  openSections: ReadonlySet<CompanySection>;
  onToggleSection: (section: CompanySection) => void;
  onOpenCompanyDetail?: (company: string) => void;
  onAskQuestionCompany?: (company: string) => void;
  onAskQuestionDepartment?: (company: string, department: string) => void;
}

const SECTIONS: { id: CompanySection; title: string }[] = [
  { id: 'client', title: 'Clients' },
  { id: 'arbodienst', title: 'Arbodiensten' },
  { id: 'referral', title: 'Healthcare' },
];

// An organisation of an unknown or missing type is listed with the clients.
export function companySection(c: CompanyMetadata): CompanySection {
  return c.organization_type === 'arbodienst' || c.organization_type === 'referral' ? c.organization_type : 'client';
}

// The Companies tab: the organisations of the register grouped by type.
export function CompanyGroupList(p: CompanyGroupListProps) {
  const counts = useMemo(() => {
    const m = new Map<string, number>();
    for (const entry of Object.values(p.vaultIndex)) {
      for (const c of new Set(entry.companies ?? [])) if (typeof c === 'string') m.set(c, (m.get(c) ?? 0) + 1);
    }
    return m;
  }, [p.vaultIndex]);
  const q = p.searchQuery.trim().toLowerCase();
  const shown = q ? p.companies.filter((c) => c.name.toLowerCase().includes(q)) : p.companies;

  if (p.companies.length === 0) {
    return (
      <SidebarEmptyState title="No companies yet" message="Companies will appear here once you save reports.">
        <Button size="sm" onClick={() => p.onOpenCompanyDetail?.('')}>
          Add Company
        </Button>
      </SidebarEmptyState>
    );
  }
  if (shown.length === 0)
    return <SidebarEmptyState title="No companies found" message="Try a different search term." />;

  return (
    <div role="presentation" onKeyDown={(e) => leaveTreeOnTab(e.nativeEvent, e.currentTarget)}>
      <div role="tree" aria-label="Companies">
        {SECTIONS.map((s) => {
          const list = shown.filter((c) => companySection(c) === s.id);
          if (list.length === 0) return null;
          const open = p.openSections.has(s.id);
          return (
            <div key={s.id} data-testid={`section-${s.id}`}>
              <TreeRow
                depth={0}
                expanded={open}
                onClick={() => p.onToggleSection(s.id)}
                label={<span className="font-semibold">{s.title}</span>}
                badge={<span className="text-xs text-slate-500">{list.length}</span>}
              />
              {open &&
                list.map((c) => (
                  <CompanyTreeNode
                    key={c.name}
                    company={c}
                    personCount={counts.get(c.name) ?? 0}
                    onOpen={p.onOpenCompanyDetail}
                    onAskQuestion={p.onAskQuestionCompany}
                    onAskQuestionDepartment={p.onAskQuestionDepartment}
                  />
                ))}
            </div>
          );
        })}
      </div>
    </div>
  );
}
