import type { ReportMetadata } from '../../commands';
import { Badge } from './Badge';
import { reportFileLabel } from '../labels';
import { NodeActionMenu } from './NodeActionMenu';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface ReportTreeItemProps {
  file: string;
  depth: number;
  highlighted: boolean;
  metadata?: ReportMetadata;
  onOpen?: () => void;
  onAskQuestion?: () => void;
  onRename?: () => void;
  onMove?: () => void;
  onDelete?: () => void;
}

const LETTER = rowIcon('mail', 'amber-500');
const REPORT = rowIcon('file-text', 'slate-500');
// A letter's badge keeps "From:" and the first letters of its author at any sidebar width.
const LETTER_BADGE_MIN_WIDTH = 64;

// The author shown on a colleague's letter.
export function correspondenceFrom(m: ReportMetadata): string {
  if (m.author_specialty && m.author_name) return `${m.author_specialty} — ${m.author_name}`;
  return m.author_specialty || m.author_name || 'external';
}

// A report file of an episode; a colleague's letter carries its author.
export function ReportTreeItem(p: ReportTreeItemProps) {
  const letter = p.metadata?.report_type === 'clinical_correspondence';
  const from = letter && p.metadata ? correspondenceFrom(p.metadata) : '';
  const label = reportFileLabel(p.file);
  return (
    <TreeRow
      title={letter ? `${label} — From: ${from}` : label}
      depth={p.depth}
      highlighted={p.highlighted}
      onClick={p.onOpen}
      testId="report-item"
      icon={letter ? LETTER : REPORT}
      label={label}
      badgeMinWidth={letter ? LETTER_BADGE_MIN_WIDTH : undefined}
      badge={
        letter ? (
          <Badge tone="amber" title={`Clinical correspondence from ${from}`}>
            From: {from}
          </Badge>
        ) : undefined
      }
      actions={
        <NodeActionMenu
          type="report"
          onEdit={p.onOpen}
          onAskQuestion={p.onAskQuestion}
          onRename={p.onRename}
          onMove={p.onMove}
          onDelete={p.onDelete}
        />
      }
    />
  );
}
