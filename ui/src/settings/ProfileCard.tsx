import type { ReactNode } from 'react';
import { ChevronDown, ChevronUp, Star, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { cn } from '../foundation/cn';
import type { ModelProfile } from '../foundation/types';
import { profileSummary } from './profileRules';

export interface ProfileCardProps {
  profile: ModelProfile;
  isActive: boolean;
  isExpanded: boolean;
  canDelete: boolean;
  onSetActive: () => void;
  onToggleExpanded: () => void;
  onDelete: () => void;
  children?: ReactNode;
}

// One model profile: its star, name and summary line, with the editor below when expanded.
export function ProfileCard({
  profile,
  isActive,
  isExpanded,
  canDelete,
  onSetActive,
  onToggleExpanded,
  onDelete,
  children,
}: ProfileCardProps) {
  return (
    <div
      data-testid={`profile-${profile.id}`}
      className={cn('rounded-lg border p-3', isActive ? 'border-blue-300 bg-blue-50/40' : 'border-slate-200')}
    >
      <div className="flex items-center gap-2">
        <IconButton title={isActive ? 'Active profile' : 'Set as active'} isActive={isActive} onClick={onSetActive}>
          <Star aria-hidden="true" className={cn('h-4 w-4', isActive && 'fill-current')} />
        </IconButton>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <span className="truncate text-sm font-medium text-slate-900">{profile.name}</span>
            {isActive && (
              <span className="rounded bg-blue-600 px-1.5 py-0.5 text-[10px] font-semibold uppercase text-white">
                Active
              </span>
            )}
          </div>
          <p className="truncate text-xs text-slate-500">{profileSummary(profile)}</p>
        </div>
        <button
          type="button"
          onClick={onToggleExpanded}
          aria-expanded={isExpanded}
          className="inline-flex items-center gap-1 rounded-md px-2 py-1 text-xs text-slate-600 hover:bg-slate-100 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
        >
          {isExpanded ? (
            <ChevronUp aria-hidden="true" className="h-3.5 w-3.5" />
          ) : (
            <ChevronDown aria-hidden="true" className="h-3.5 w-3.5" />
          )}
          {isExpanded ? 'Collapse' : 'Edit'}
        </button>
        {canDelete && (
          <IconButton title="Delete profile" onClick={onDelete}>
            <Trash2 aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        )}
      </div>
      {isExpanded && <div className="mt-3 border-t border-slate-200 pt-3">{children}</div>}
    </div>
  );
}
