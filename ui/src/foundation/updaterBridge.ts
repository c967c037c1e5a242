import { invoke } from '../shell';

// The shell's self-updater, as the page calls it: `check` answers the offered update or nothing,
// `download_and_install` fetches, verifies and starts the installer.

export interface OfferedUpdate {
  version: string;
  notes?: string | null;
  date?: string | null;
}

export async function checkUpdate(): Promise<OfferedUpdate | null> {
  const answer = await invoke<OfferedUpdate | null | undefined>('updater:check');
  return answer && typeof answer.version === 'string' ? answer : null;
}

export function downloadAndInstallUpdate(): Promise<void> {
  return invoke('updater:download_and_install');
}
