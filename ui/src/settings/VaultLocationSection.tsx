import { FolderOpen, RotateCcw } from 'lucide-react';
import { Button } from '../components/Button';
import { IconButton } from '../components/IconButton';
import { SettingsSection } from './SettingsSection';

export interface VaultLocationSectionProps {
  vaultPath: string;
  onChoose: () => void;
  onReset: () => void;
}

// "Vuvod Location": the vault folder, or the default one.
export function VaultLocationSection({ vaultPath, onChoose, onReset }: VaultLocationSectionProps) {
  return (
    <SettingsSection title="Vuvod Location">
      <div className="flex items-center gap-2 text-xs">
        <code
          className="min-w-0 flex-1 truncate rounded bg-slate-100 px-2 py-1.5 font-mono text-slate-800"
          data-testid="vault-path"
        >
          {vaultPath || 'Default: Application Data/reports'}
        </code>
        <Button size="sm" onClick={onChoose}>
          <FolderOpen aria-hidden="true" className="h-3.5 w-3.5" />
          Choose Folder
        </Button>
        {vaultPath && (
          <IconButton title="Reset to Default" onClick={onReset}>
            <RotateCcw aria-hidden="true" className="h-4 w-4" />
          </IconButton>
        )}
      </div>
      <p className="mt-2 text-xs text-slate-500">
        Tip: Select a folder in your Dropbox, Google Drive, or iCloud to automatically sync your reports.
      </p>
    </SettingsSection>
  );
}
