import { useCallback, useEffect, useRef, useState } from 'react';
import { listAppointments, type AppointmentEntry } from '../commands';
import {
  errorText,
  logger,
} from '../foundation';
import { vaultPathArg } from './vaultPathArg';

export interface UseAppointmentsResult {
  appointments: AppointmentEntry[];
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
}

// The appointments of the vault for the calendar; loaded whenever the calendar opens.
export function useAppointments(vaultPath: string, active: boolean): UseAppointmentsResult {
  const [appointments, setAppointments] = useState<AppointmentEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const path = useRef(vaultPath);
  path.current = vaultPath;

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setAppointments(await listAppointments({ vaultPath: vaultPathArg(path.current) }));
    } catch (e) {
      logger.error('Failed to load appointments:', e);
      setError(`Failed to load appointments: ${errorText(e)}`);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (active) void reload();
  }, [active, vaultPath, reload]);

  return { appointments, loading, error, reload };
}
