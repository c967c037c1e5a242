import type { VaultPersonEntry } from '../../commands';
import { Badge } from './Badge';
import { HoverAction } from './HoverAction';
import { NodeActionMenu } from './NodeActionMenu';
import { personFolderDisplayName } from '../names';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface PersonTreeNodeProps {
  person: string;
  entry: VaultPersonEntry;
  depth: number;
  expanded: boolean;
  highlighted: boolean;
  todoCount: number;
  referralCount: number;
  onToggle: () => void;
  onOpenOverview?: () => void;
  onFillForm?: () => void;
  onEdit?: () => void;
  onAskQuestion?: () => void;
  onAddSpecialty?: () => void;
  onNewCase?: () => void;
  onDelete?: () => void;
}

const ICON = rowIcon('user', 'slate-500');
const OVERVIEW = rowIcon('layout-dashboard', 'slate-500');
const FILL = rowIcon('clipboard-list', 'slate-500');

// A person of the vault: name, first company, open to-dos and referrals.
export function PersonTreeNode(p: PersonTreeNodeProps) {
  const company = p.entry.companies?.find((c): c is string => typeof c === 'string');
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      highlighted={p.highlighted}
      onClick={p.onToggle}
      testId="person-node"
      icon={ICON}
      label={personFolderDisplayName(p.person)}
      badge={
        <>
          {company && <Badge>{company}</Badge>}
          {p.todoCount > 0 && (
            <Badge tone="blue" title={`${p.todoCount} open ${p.todoCount === 1 ? 'todo' : 'todos'}`}>
              {p.todoCount}
            </Badge>
          )}
          {p.referralCount > 0 && (
            <Badge tone="amber" title={`${p.referralCount} open ${p.referralCount === 1 ? 'referral' : 'referrals'}`}>
              {p.referralCount}
            </Badge>
          )}
        </>
      }
      actions={
        <>
          {p.onOpenOverview && (
            <HoverAction title="Person overview" onClick={p.onOpenOverview}>
              {OVERVIEW}
            </HoverAction>
          )}
          {p.onFillForm && (
            <HoverAction title="Fill form with person data" onClick={p.onFillForm}>
              {FILL}
            </HoverAction>
          )}
          <NodeActionMenu
            type="patient"
            onEdit={p.onEdit}
            onAskQuestion={p.onAskQuestion}
            onAddSpecialty={p.onAddSpecialty}
            onNewCase={p.onNewCase}
            onDelete={p.onDelete}
          />
        </>
      }
    />
  );
}
