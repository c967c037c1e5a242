import { EyeOff } from 'lucide-react';
import { TreeRow } from './TreeRow';

export interface PrivateSessionsHeaderProps {
  count: number;
  open: boolean;
  onToggle: () => void;
}

// The collapsible group heading of the anonymous (private) consultations.
export function PrivateSessionsHeader({ count, open, onToggle }: PrivateSessionsHeaderProps) {
  return (
    <TreeRow
      depth={0}
      expanded={open}
      onClick={onToggle}
      title="Anonymous sessions — match the date/time to your calendar"
      testId="private-sessions"
      icon={<EyeOff className="h-3.5 w-3.5 text-slate-500" />}
      label={`Private sessions · ${count}`}
    />
  );
}
