import { listAppointments, type AppointmentEntry } from '../commands';
import { useVaultList } from './useVaultList';

export interface UseAppointmentsResult {
  appointments: AppointmentEntry[];
  loading: boolean;
  error: string | null;
  reload: () => void;
}

// The appointments of the vault for the calendar; loaded whenever the calendar opens.
export function useAppointments(vaultPath: string, active: boolean): UseAppointmentsResult {
  const list = useVaultList((path) => listAppointments({ vaultPath: path }), 'appointments', vaultPath, active);
  return { appointments: list.items, loading: list.loading, error: list.error, reload: list.reload };
}
