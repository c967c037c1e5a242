import { Badge } from './Badge';
import { NodeActionMenu } from './NodeActionMenu';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface SpecialtyTreeNodeProps {
  specialty: string;
  episodeCount: number;
  depth: number;
  expanded: boolean;
  highlighted: boolean;
  onToggle: () => void;
  onNewEpisode?: () => void;
  onAskQuestion?: () => void;
  onNewCase?: () => void;
}

const ICON = rowIcon('folder', 'amber-600');

// A domain (specialty folder) of a person with the number of its episodes.
export function SpecialtyTreeNode(p: SpecialtyTreeNodeProps) {
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      highlighted={p.highlighted}
      onClick={p.onToggle}
      testId="specialty-node"
      icon={ICON}
      label={p.specialty}
      badge={<Badge>{p.episodeCount}</Badge>}
      actions={
        <NodeActionMenu
          type="specialty"
          onNewEpisode={p.onNewEpisode}
          onAskQuestion={p.onAskQuestion}
          onNewCase={p.onNewCase}
        />
      }
    />
  );
}
