import { useCallback, useEffect, useRef, useState } from 'react';
import { restart } from '../shell';
import { errorText, logger } from '../foundation';
import { checkUpdate, downloadAndInstallUpdate } from '../foundation/updaterBridge';

// Offers a newer version of the program: one check shortly after start and on request, and the
// download, installation and restart on request.

export const UPDATE_CHECK_DELAY_MS = 3_000;

export type UpdateCheckStatus = 'idle' | 'checking' | 'available' | 'up-to-date' | 'error';

export interface UseUpdaterResult {
  updateAvailable: boolean;
  updateVersion: string;
  updating: boolean;
  error: string | null;
  checkError: string | null;
  checkStatus: UpdateCheckStatus;
  lastCheckedAt: string | null;
  checkForUpdate: () => Promise<void>;
  installUpdate: () => Promise<void>;
}

export function useUpdater(): UseUpdaterResult {
  const [updateAvailable, setUpdateAvailable] = useState(false);
  const [updateVersion, setUpdateVersion] = useState('');
  const [updating, setUpdating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [checkError, setCheckError] = useState<string | null>(null);
  const [checkStatus, setCheckStatus] = useState<UpdateCheckStatus>('idle');
  const [lastCheckedAt, setLastCheckedAt] = useState<string | null>(null);
  const alive = useRef(true);

  const checkForUpdate = useCallback(async () => {
    setCheckStatus('checking');
    setCheckError(null);
    try {
      const update = await checkUpdate();
      if (!alive.current) return;
      setUpdateAvailable(update !== null);
      setUpdateVersion(update?.version ?? '');
      setCheckStatus(update ? 'available' : 'up-to-date');
      setLastCheckedAt(new Date().toISOString());
    } catch (e) {
      logger.warn('Update check failed:', e);
      if (!alive.current) return;
      setLastCheckedAt(new Date().toISOString());
      setCheckError(errorText(e) || String(e));
      setCheckStatus('error');
    }
  }, []);

  const installUpdate = useCallback(async () => {
    setUpdating(true);
    setError(null);
    try {
      const update = await checkUpdate();
      if (!update) {
        if (alive.current) setUpdating(false);
        return;
      }
      await downloadAndInstallUpdate();
      await restart();
    } catch (e) {
      logger.error('Update failed:', e);
      if (!alive.current) return;
      setError(errorText(e) || 'Update failed');
      setUpdating(false);
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    const timer = setTimeout(() => void checkForUpdate(), UPDATE_CHECK_DELAY_MS);
    return () => {
      alive.current = false;
      clearTimeout(timer);
    };
  }, [checkForUpdate]);

  return {
    updateAvailable,
    updateVersion,
    updating,
    error,
    checkError,
    checkStatus,
    lastCheckedAt,
    checkForUpdate,
    installUpdate,
  };
}
