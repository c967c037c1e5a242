import { useState } from 'react';
import { Building2, ChevronDown, ChevronRight } from 'lucide-react';
import type { CompanyMetadata } from '../../commands';
import { Badge } from './Badge';
import { DepartmentTreeNode } from './DepartmentTreeNode';
import { NodeActionMenu } from './NodeActionMenu';
import { TreeRow } from './TreeRow';
import { IconButton } from '../../components/IconButton';

export interface CompanyTreeNodeProps {
  company: CompanyMetadata;
  personCount: number;
  onOpen?: (company: string) => void;
  onAskQuestion?: (company: string) => void;
  onAskQuestionDepartment?: (company: string, department: string) => void;
}

// An organisation of the register with the number of vault persons linked to it.
export function CompanyTreeNode({
  company,
  personCount,
  onOpen,
  onAskQuestion,
  onAskQuestionDepartment,
}: CompanyTreeNodeProps) {
  const [open, setOpen] = useState(false);
  const departments = company.departments ?? [];
  return (
    <>
      <TreeRow
        depth={1}
        onClick={() => onOpen?.(company.name)}
        testId="company-node"
        icon={
          departments.length > 0 ? (
            <IconButton
              variant="plain"
              title={open ? 'Hide departments' : 'Show departments'}
              onClick={(e) => {
                e.stopPropagation();
                setOpen((o) => !o);
              }}
              className="shrink-0 rounded text-slate-400 hover:text-slate-700"
            >
              {open ? (
                <ChevronDown className="h-3.5 w-3.5 shrink-0" />
              ) : (
                <ChevronRight className="h-3.5 w-3.5 shrink-0" />
              )}
            </IconButton>
          ) : (
            <Building2 className="h-3.5 w-3.5 shrink-0 text-slate-500" />
          )
        }
        label={company.name}
        badge={personCount > 0 ? <Badge>{personCount}</Badge> : undefined}
        actions={
          <NodeActionMenu
            type="company"
            onEdit={onOpen ? () => onOpen(company.name) : undefined}
            onAskQuestion={onAskQuestion ? () => onAskQuestion(company.name) : undefined}
          />
        }
      />
      {open &&
        departments.map((d, i) => (
          <DepartmentTreeNode
            key={`${i}-${d.name}`}
            node={d}
            depth={2}
            onAskQuestion={onAskQuestionDepartment ? (dep) => onAskQuestionDepartment(company.name, dep) : undefined}
          />
        ))}
    </>
  );
}
