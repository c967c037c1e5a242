import { Folder } from 'lucide-react';
import { Badge } from './Badge';
import { NodeActionMenu } from './NodeActionMenu';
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

// A domain (specialty folder) of a person with the number of its episodes.
export function SpecialtyTreeNode(p: SpecialtyTreeNodeProps) {
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      highlighted={p.highlighted}
      onClick={p.onToggle}
      testId="specialty-node"
      icon={<Folder className="h-3.5 w-3.5 text-amber-600" />}
      label={p.specialty}
      badge={<Badge>{p.episodeCount}</Badge>}
      actions={<NodeActionMenu type="specialty" onNewEpisode={p.onNewEpisode} onAskQuestion={p.onAskQuestion} onNewCase={p.onNewCase} />}
    />
  );
}
