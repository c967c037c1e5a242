import { ShieldCheck, ShieldOff } from 'lucide-react';
import { cn } from '../foundation/cn';
import { vaultDisplayName } from './privacyBadge';

export interface PrivacyBadgeProps {
  vaultPath: string;
  privacyMode: string;
}

// The vault's name with its privacy mode: amber when names go to the AI as they are.
export function PrivacyBadge({ vaultPath, privacyMode }: PrivacyBadgeProps) {
  const open = privacyMode === 'open';
  const Icon = open ? ShieldOff : ShieldCheck;
  return (
    <span
      data-testid="privacy-badge"
      title={
        open
          ? 'This vault sends text to the AI as-is — names are not protected. Change under Settings → Privacy.'
          : 'This vault protects names before text is sent to the AI.'
      }
      className={cn(
        'inline-flex max-w-[14rem] items-center gap-1 rounded-full border px-2 py-0.5 text-xs font-medium',
        open ? 'border-amber-300 bg-amber-50 text-amber-800' : 'border-slate-200 bg-slate-50 text-slate-600',
      )}
    >
      <Icon className="h-3.5 w-3.5 shrink-0" aria-hidden="true" />
      <span className="truncate">{vaultDisplayName(vaultPath)}</span>
    </span>
  );
}
