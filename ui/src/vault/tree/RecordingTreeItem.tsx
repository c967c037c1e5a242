import { FolderSearch, Type } from 'lucide-react';
import { DropdownMenu, type DropdownMenuItem } from './DropdownMenu';
import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface RecordingTreeItemProps {
  file: string;
  depth: number;
  onTranscribe?: () => void;
  onReveal?: () => void;
}

const ICON = rowIcon('mic', 'rose-500');

// An audio recording of an episode; a click transcribes it.
export function RecordingTreeItem({ file, depth, onTranscribe, onReveal }: RecordingTreeItemProps) {
  const items: DropdownMenuItem[] = [];
  if (onTranscribe) items.push({ label: 'Transcribe', icon: <Type className="h-3.5 w-3.5" />, onClick: onTranscribe });
  if (onReveal)
    items.push({ label: 'Reveal in Finder', icon: <FolderSearch className="h-3.5 w-3.5" />, onClick: onReveal });
  return (
    <TreeRow
      depth={depth}
      title="Transcribe audio"
      onClick={onTranscribe}
      testId="recording-item"
      icon={ICON}
      label={file}
      actions={items.length > 0 ? <DropdownMenu items={items} /> : undefined}
    />
  );
}
