import { rowIcon } from './rowIcon';
import { TreeRow } from './TreeRow';

export interface PrivateSessionsHeaderProps {
  count: number;
  open: boolean;
  onToggle: () => void;
}

const ICON = rowIcon('eye-off', 'slate-500');

// The collapsible group heading of the anonymous (private) consultations.
export function PrivateSessionsHeader({ count, open, onToggle }: PrivateSessionsHeaderProps) {
  return (
    <TreeRow
      depth={0}
      expanded={open}
      onClick={onToggle}
      title="Anonymous sessions — match the date/time to your calendar"
      testId="private-sessions"
      icon={ICON}
      label={`Private sessions · ${count}`}
    />
  );
}
