import { cn } from '../foundation/cn';
import { profileOptionLabels, type ProfileLike } from './profileOptions';

export interface ProfileSelectorProps {
  profiles: ProfileLike[];
  activeProfileId: string;
  hasKey: boolean;
  onSwitch: (id: string) => void;
}

// The active model profile: a dot that glows while it has a key, and a drop-down of all profiles.
export function ProfileSelector({ profiles, activeProfileId, hasKey, onSwitch }: ProfileSelectorProps) {
  return (
    <span className="inline-flex items-center gap-1.5 rounded-md border border-slate-200 bg-white py-0.5 pl-2 pr-1">
      <span
        aria-hidden="true"
        className={cn('h-2 w-2 shrink-0 rounded-full', hasKey ? 'animate-pulse bg-emerald-500' : 'bg-slate-300')}
      />
      <select
        title="Switch active model profile"
        aria-label="Switch active model profile"
        value={activeProfileId}
        onChange={(e) => onSwitch(e.target.value)}
        className="max-w-[14rem] truncate border-0 bg-transparent py-0.5 pr-6 text-xs text-slate-700 focus:outline-none focus:ring-0"
      >
        {profileOptionLabels(profiles, activeProfileId, hasKey).map((o) => (
          <option key={o.id} value={o.id}>
            {o.label}
          </option>
        ))}
      </select>
    </span>
  );
}
