import { Badge } from './Badge';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface TodoTreeItemProps {
  kind: 'todo' | 'referrals';
  count: number;
  depth: number;
  onOpen?: () => void;
}

const TODO = rowIcon('list-todo', 'blue-600');
const REFERRALS = rowIcon('share-2', 'amber-600');

// The person's to-do file, or its open referrals; both open todo.md.
export function TodoTreeItem({ kind, count, depth, onOpen }: TodoTreeItemProps) {
  return (
    <TreeRow
      depth={depth}
      onClick={onOpen}
      testId={`${kind}-item`}
      icon={kind === 'todo' ? TODO : REFERRALS}
      label={kind === 'todo' ? 'todo.md' : 'Referrals'}
      badge={
        kind === 'todo' ? (
          count > 0 ? (
            <Badge tone="blue">{count} open</Badge>
          ) : undefined
        ) : (
          <Badge tone="amber">{count}</Badge>
        )
      }
    />
  );
}
