import { Star } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { cn } from '../foundation/cn';

export interface StarButtonProps {
  starred: boolean;
  onToggle: () => void;
}

// The favourite toggle of a snippet, template or pipeline.
export function StarButton({ starred, onToggle }: StarButtonProps) {
  return (
    <IconButton title={starred ? 'Unstar' : 'Star as favourite'} isActive={starred} onClick={onToggle}>
      <Star aria-hidden="true" className={cn('h-4 w-4', starred && 'fill-amber-400 text-amber-500')} />
    </IconButton>
  );
}
