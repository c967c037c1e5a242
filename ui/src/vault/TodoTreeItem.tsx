import { ListTodo, Share2 } from 'lucide-react';
import { Badge } from './Badge';
import { TreeRow } from './TreeRow';

export interface TodoTreeItemProps {
  kind: 'todo' | 'referrals';
  count: number;
  depth: number;
  onOpen?: () => void;
}

// The person's to-do file, or its open referrals; both open todo.md.
export function TodoTreeItem({ kind, count, depth, onOpen }: TodoTreeItemProps) {
  return (
    <TreeRow
      depth={depth}
      onClick={onOpen}
      testId={`${kind}-item`}
      icon={kind === 'todo' ? <ListTodo className="h-3.5 w-3.5 text-blue-600" /> : <Share2 className="h-3.5 w-3.5 text-amber-600" />}
      label={kind === 'todo' ? 'todo.md' : 'Referrals'}
      badge={
        kind === 'todo' ? (count > 0 ? <Badge tone="blue">{count} open</Badge> : undefined) : <Badge tone="amber">{count}</Badge>
      }
    />
  );
}
