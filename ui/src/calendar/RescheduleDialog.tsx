import { useRef, useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { Loader2 } from 'lucide-react';
import { updateAppointmentDatetime } from '../commands';
import { Button, ModalDialog } from '../components';
import { errorText } from '../foundation/errors';
import { logger } from '../foundation/logger';
import { rescheduleStartValue, type CalendarAppointment } from './calendarMath';

export interface RescheduleDialogProps {
  appt: CalendarAppointment | null;
  vaultPath: string;
  onClose: () => void;
  onSaved: () => void;
}

// Moves one appointment to a new date and time, written into the report's front matter.
export function RescheduleDialog({ appt, vaultPath, onClose, onSaved }: RescheduleDialogProps) {
  const [value, setValue] = useState('');
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);

  useResetOn(appt, (shown) => {
    if (!shown) return;
    setValue(rescheduleStartValue(shown));
    setError('');
    setSaving(false);
  });

  if (!appt) return null;

  const save = async () => {
    if (saving) return;
    if (!value) {
      setError('Please pick a date and time.');
      return;
    }
    setSaving(true);
    setError('');
    try {
      await updateAppointmentDatetime({
        patient: appt.patient,
        episode: appt.episode,
        specialty: appt.specialty,
        filename: appt.filename,
        appointmentDatetime: value,
        vaultPath: vaultPath || null,
      });
      onSaved();
      onClose();
    } catch (e) {
      logger.error('Failed to reschedule appointment:', e);
      setError(`Failed to reschedule: ${errorText(e)}`);
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalDialog
      isOpen
      title={appt.patientLabel}
      onClose={onClose}
      initialFocusRef={inputRef}
      className="max-w-sm"
      footer={
        <>
          <Button onClick={onClose} disabled={saving}>
            Cancel
          </Button>
          <Button variant="primary" onClick={() => void save()} disabled={saving}>
            {saving && <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}
            Save
          </Button>
        </>
      }
    >
      <p className="mb-3 text-slate-500">
        {appt.specialty}
        {appt.title ? ` · ${appt.title}` : ''}
      </p>
      <label className="block text-xs font-medium text-slate-600">
        New date &amp; time
        <input
          ref={inputRef}
          type="datetime-local"
          value={value}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void save();
            }
          }}
          className="mt-1 block w-full rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
        />
      </label>
      {error && (
        <p role="alert" className="mt-3 rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
          {error}
        </p>
      )}
    </ModalDialog>
  );
}
