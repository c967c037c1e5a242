import { Badge } from './Badge';
import { HoverAction } from './HoverAction';
import { episodeLabel, isClosedEpisode } from '../labels';
import { NodeActionMenu } from './NodeActionMenu';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface EpisodeTreeNodeProps {
  episode: string;
  count: number;
  depth: number;
  expanded: boolean;
  highlighted: boolean;
  onToggle: () => void;
  onFillForm?: () => void;
  onEdit?: () => void;
  onAskQuestion?: () => void;
  onNewConsultation?: () => void;
  onAddCorrespondence?: () => void;
  onAddMedicalHistory?: () => void;
  onManageReferences?: () => void;
  onMove?: () => void;
  onCloseEpisode?: () => void;
  onReopenEpisode?: () => void;
  onLinkToCase?: () => void;
  onGoToFolder?: () => void;
  onDelete?: () => void;
}

const CLOSED = rowIcon('check', 'emerald-600');
const OPEN = rowIcon('calendar-days', 'sky-600');
const FILL = rowIcon('clipboard-list', 'slate-500');

// An episode folder; a closed one (two dates in its name) is dimmed and ticked.
export function EpisodeTreeNode(p: EpisodeTreeNodeProps) {
  const closed = isClosedEpisode(p.episode);
  return (
    <TreeRow
      depth={p.depth}
      expanded={p.expanded}
      highlighted={p.highlighted}
      dimmed={closed}
      onClick={p.onToggle}
      testId="episode-node"
      icon={closed ? CLOSED : OPEN}
      label={episodeLabel(p.episode)}
      badge={<Badge>{p.count}</Badge>}
      actions={
        <>
          {p.onFillForm && (
            <HoverAction title="Fill form with episode data" onClick={p.onFillForm}>
              {FILL}
            </HoverAction>
          )}
          <NodeActionMenu
            type="sick_leave"
            onEdit={p.onEdit}
            onAskQuestion={p.onAskQuestion}
            onNewConsultation={p.onNewConsultation}
            onAddCorrespondence={p.onAddCorrespondence}
            onAddMedicalHistory={p.onAddMedicalHistory}
            onManageReferences={p.onManageReferences}
            onMove={p.onMove}
            onCloseEpisode={closed ? undefined : p.onCloseEpisode}
            onReopenEpisode={closed ? p.onReopenEpisode : undefined}
            onLinkToCase={p.onLinkToCase}
            onGoToFolder={p.onGoToFolder}
            onDelete={p.onDelete}
          />
        </>
      }
    />
  );
}
