import type { ReactNode } from 'react';
import { BookOpen, Calendar, Clock, Database, FileText, HeartPulse, Settings, VenetianMask } from 'lucide-react';
import { IconButton } from '../components';

export interface AppHeaderProps {
  appVersion: string;
  privacyBadge: ReactNode;
  creditBadge: ReactNode;
  profileSelector: ReactNode;
  privateMode: boolean;
  onTogglePrivateMode: () => void;
  showVault: boolean;
  onToggleVault: () => void;
  onOpenCalendar: () => void;
  onOpenTimeTracking: () => void;
  onOpenHealthJournal: () => void;
  onOpenLibrary: () => void;
  onOpenSettings: () => void;
}

const icon = 'h-4 w-4';

// The window's header: title and version, the vault's privacy badge, the cloud credit, the model
// profile and the tool buttons.
export function AppHeader(p: AppHeaderProps) {
  return (
    <header className="flex shrink-0 items-center gap-3 border-b border-slate-200 bg-white px-4 py-2 shadow-sm">
      <div className="flex min-w-0 items-center gap-2.5">
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-md bg-blue-600 text-white">
          <FileText className="h-4.5 w-4.5" aria-hidden="true" />
        </span>
        <div className="min-w-0 leading-tight">
          <div className="flex items-baseline gap-1.5">
            <h1 id="app-name" className="text-sm font-semibold text-slate-900">
              Mavrel Vuvod
            </h1>
            {p.appVersion !== '' && (
              <span className="text-[11px] text-slate-500">
                v<span id="app-version">{p.appVersion}</span>
              </span>
            )}
          </div>
          <div className="text-[11px] text-slate-500">Secure report workspace</div>
        </div>
      </div>
      <div className="flex min-w-0 flex-1 items-center justify-end gap-2">
        {p.privacyBadge}
        {p.creditBadge}
        {p.profileSelector}
        <div className="ml-1 flex items-center gap-0.5 border-l border-slate-200 pl-2">
          <IconButton
            isActive={p.privateMode}
            title={p.privateMode ? 'Private mode ON — click to turn off' : 'Private mode (anonymous session)'}
            onClick={p.onTogglePrivateMode}
          >
            <VenetianMask className={icon} />
          </IconButton>
          <IconButton isActive={p.showVault} title="Toggle vault index" onClick={p.onToggleVault}>
            <Database className={icon} />
          </IconButton>
          <IconButton title="Calendar — all appointments" onClick={p.onOpenCalendar}>
            <Calendar className={icon} />
          </IconButton>
          <IconButton title="Time tracking" onClick={p.onOpenTimeTracking}>
            <Clock className={icon} />
          </IconButton>
          <IconButton title="Health tracking — timeline and questions" onClick={p.onOpenHealthJournal}>
            <HeartPulse className={icon} />
          </IconButton>
          <IconButton title="Library — templates, snippets, prompts" onClick={p.onOpenLibrary}>
            <BookOpen className={icon} />
          </IconButton>
          <IconButton title="Settings" onClick={p.onOpenSettings}>
            <Settings className={icon} />
          </IconButton>
        </div>
      </div>
    </header>
  );
}
