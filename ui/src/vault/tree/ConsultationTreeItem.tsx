import { Badge } from './Badge';
import { consultationLabel, plural } from '../names';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface ConsultationTreeItemProps {
  folder: string;
  fileCount: number;
  depth: number;
  onSelect?: () => void;
}

const ICON = rowIcon('messages-square', 'indigo-500');

// A session folder of an episode with the number of its files.
export function ConsultationTreeItem({ folder, fileCount, depth, onSelect }: ConsultationTreeItemProps) {
  return (
    <TreeRow
      depth={depth}
      onClick={onSelect}
      testId="consultation-item"
      icon={ICON}
      label={consultationLabel(folder)}
      badge={<Badge>{plural(fileCount, 'file', 'files')}</Badge>}
    />
  );
}
