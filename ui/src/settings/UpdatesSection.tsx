import { Button } from '../components/Button';
import { SettingsSection } from './SettingsSection';

export type UpdateCheckStatus = 'idle' | 'checking' | 'up-to-date' | 'available' | 'error';

export interface UpdatesSectionProps {
  appVersion: string | null | undefined;
  status: UpdateCheckStatus;
  error: string | null | undefined;
  lastCheckedAt: string | null | undefined;
  updateAvailable: boolean;
  updateVersion: string | null | undefined;
  updating: boolean;
  onCheck: () => void;
  onInstall: () => void;
}

function statusText(
  status: UpdateCheckStatus,
  version: string | null | undefined,
  error: string | null | undefined,
): string | null {
  switch (status) {
    case 'checking':
      return 'Checking for updates…';
    case 'up-to-date':
      return "You're on the latest version.";
    case 'available':
      return `v${version ?? ''} is available.`;
    case 'error':
      return `Check failed: ${error ?? ''}`;
    default:
      return null;
  }
}

// "Updates": the version, the state of the last check and the buttons to check and install.
export function UpdatesSection(props: UpdatesSectionProps) {
  const text = statusText(props.status, props.updateVersion, props.error);
  const checking = props.status === 'checking';
  return (
    <SettingsSection title="Updates">
      <div className="flex flex-col gap-1 text-xs text-slate-700">
        <p>
          Current version: <span className="font-medium text-slate-900">{props.appVersion || 'unknown'}</span>
        </p>
        {text && <p className={props.status === 'error' ? 'text-red-700' : undefined}>{text}</p>}
        {props.lastCheckedAt && (
          <p className="text-slate-500">Last checked: {new Date(props.lastCheckedAt).toLocaleString()}</p>
        )}
      </div>
      <div className="mt-2 flex gap-2">
        <Button size="sm" onClick={props.onCheck} disabled={checking || props.updating}>
          {checking ? 'Checking…' : 'Check now'}
        </Button>
        {props.updateAvailable && (
          <Button size="sm" variant="primary" onClick={props.onInstall} disabled={props.updating}>
            {props.updating ? 'Installing…' : 'Install & Restart'}
          </Button>
        )}
      </div>
    </SettingsSection>
  );
}
