import { NodeActionMenu } from './NodeActionMenu';
import { rowIcon } from './rowIcon';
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

const ICON = rowIcon('briefcase', 'violet-600');

// A case of a person; expanded, its notes show below it.
export function CaseTreeNode(p: CaseTreeNodeProps) {
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      onClick={p.onToggle}
      testId="case-node"
      icon={ICON}
      label={p.label}
      actions={<NodeActionMenu type="case" onEdit={p.onEdit} onAskQuestion={p.onAskQuestion} onDelete={p.onDelete} />}
    />
  );
}
