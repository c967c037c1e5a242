import { CalendarDays, Check, ClipboardList } from 'lucide-react';
import { Badge } from './Badge';
import { HoverAction } from './HoverAction';
import { episodeLabel, isClosedEpisode } from './labels';
import { NodeActionMenu } from './NodeActionMenu';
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
      icon={closed ? <Check className="h-3.5 w-3.5 text-emerald-600" /> : <CalendarDays className="h-3.5 w-3.5 text-sky-600" />}
      label={episodeLabel(p.episode)}
      badge={<Badge>{p.count}</Badge>}
      actions={
        <>
          {p.onFillForm && (
            <HoverAction title="Fill form with episode data" onClick={p.onFillForm}>
              <ClipboardList className="h-3.5 w-3.5" />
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
