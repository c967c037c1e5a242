import { useState } from 'react';
import { Layers } from 'lucide-react';
import type { DepartmentNode } from '../../commands';
import { NodeActionMenu } from './NodeActionMenu';
import { TreeRow } from './TreeRow';

export interface DepartmentTreeNodeProps {
  node: DepartmentNode;
  depth: number;
  onAskQuestion?: (department: string) => void;
}

// A department of a company in the Companies tab, expandable when it has sub-departments.
export function DepartmentTreeNode({ node, depth, onAskQuestion }: DepartmentTreeNodeProps) {
  const [open, setOpen] = useState(false);
  const children = node.children ?? [];
  const has = children.length > 0;
  return (
    <>
      <TreeRow
        depth={depth}
        expanded={has ? open : undefined}
        onClick={() => has && setOpen((o) => !o)}
        testId="department-node"
        icon={<Layers className="h-3.5 w-3.5 shrink-0 text-teal-600" />}
        label={node.name}
        actions={
          <NodeActionMenu
            type="department"
            onAskQuestion={onAskQuestion ? () => onAskQuestion(node.name) : undefined}
          />
        }
      />
      {open &&
        children.map((c, i) => (
          <DepartmentTreeNode key={`${i}-${c.name}`} node={c} depth={depth + 1} onAskQuestion={onAskQuestion} />
        ))}
    </>
  );
}
