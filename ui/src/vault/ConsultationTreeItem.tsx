import { MessagesSquare } from 'lucide-react';
import { Badge } from './Badge';
import { consultationLabel, plural } from './names';
import { TreeRow } from './TreeRow';

export interface ConsultationTreeItemProps {
  folder: string;
  fileCount: number;
  depth: number;
  onSelect?: () => void;
}

// A session folder of an episode with the number of its files.
export function ConsultationTreeItem({ folder, fileCount, depth, onSelect }: ConsultationTreeItemProps) {
  return (
    <TreeRow
      depth={depth}
      onClick={onSelect}
      testId="consultation-item"
      icon={<MessagesSquare className="h-3.5 w-3.5 text-indigo-500" />}
      label={consultationLabel(folder)}
      badge={<Badge>{plural(fileCount, 'file', 'files')}</Badge>}
    />
  );
}
