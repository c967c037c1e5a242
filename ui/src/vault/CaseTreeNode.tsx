import { Briefcase } from 'lucide-react';
import { NodeActionMenu } from './NodeActionMenu';
import { TreeRow } from './TreeRow';

export interface CaseTreeNodeProps {
  label: string;
  depth: number;
  expanded: boolean;
  onToggle: () => void;
  onEdit?: () => void;
  onAskQuestion?: () => void;
  onDelete?: () => void;
}

// A case of a person; expanded, its notes show below it.
export function CaseTreeNode(p: CaseTreeNodeProps) {
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      onClick={p.onToggle}
      testId="case-node"
      icon={<Briefcase className="h-3.5 w-3.5 text-violet-600" />}
      label={p.label}
      actions={<NodeActionMenu type="case" onEdit={p.onEdit} onAskQuestion={p.onAskQuestion} onDelete={p.onDelete} />}
    />
  );
}
