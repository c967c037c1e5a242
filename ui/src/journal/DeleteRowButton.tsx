import { Loader2, Trash2 } from 'lucide-react';
import { cn } from '../foundation/cn';
import { IconButton } from '../components/IconButton';

export interface DeleteRowButtonProps {
  // Both the tooltip and the accessible name ("Delete this entry").
  label: string;
  // While the deletion runs the button is disabled and spins.
  busy: boolean;
  onClick: () => void;
  className?: string;
}

// The small bin button at the end of a journal row.
export function DeleteRowButton({ label, busy, onClick, className }: DeleteRowButtonProps) {
  return (
    <IconButton
      variant="plain"
      title={label}
      disabled={busy}
      onClick={onClick}
      className={cn('rounded p-1 text-slate-400 hover:bg-red-50 hover:text-red-600 disabled:opacity-50', className)}
    >
      {busy ? <Loader2 className="h-4 w-4 animate-spin" /> : <Trash2 className="h-4 w-4" />}
    </IconButton>
  );
}
