// Checked by tsc only (never run): calls that the command map must refuse. Each line below
// the marker has to be a type error; if one compiles, tsc fails on the unused marker.
import { call } from './call';
import { getPatientMetadata, getVaultIndex, saveReport, setMedicationList } from './index';
import type { Result } from './map.gen';

const report = {
  title: 'Intake',
  content: '',
  reportType: 'intake',
  patientName: 'Anna Berg',
  episodeName: 'Episode_1',
};

export async function refusedCalls(): Promise<void> {
  // @ts-expect-error a misspelt argument key
  await saveReport({ ...report, patientNaam: 'Anna Berg' });

  // @ts-expect-error an argument of the wrong type
  await saveReport({ ...report, title: 42 });

  // @ts-expect-error a required argument left out
  await getPatientMetadata({ vaultPath: null });

  const person = await getPatientMetadata({ patient: 'Anna Berg' });
  // @ts-expect-error a result member that does not exist
  void person.date_of_brith;

  // @ts-expect-error a key of another command
  await getVaultIndex({ patient: 'Anna Berg' });

  const medications = [{ id: 1, name: 'x' }];
  // @ts-expect-error a record member of the wrong type inside an argument
  await setMedicationList({ patient: 'A', specialty: 'S', episode: 'E', confirmedAt: '', medications });

  // The answer of a call has the type the command declares, whatever the caller asks for.
  const metadata = await call('get_patient_metadata', { patient: 'Anna Berg' });
  // @ts-expect-error a misspelt result member
  void metadata.date_of_brith;

  // @ts-expect-error a result of the wrong type
  const n: number = await call('get_patient_metadata', { patient: 'Anna Berg' });
  void n;

  const where = { patient: 'A', specialty: 'S', episode: 'E' };
  // @ts-expect-error a result used as another command's (an entry is not the whole journal)
  const journal: Result<'get_tracking_data'> = await call('add_tracking_entry', {
    ...where,
    date: '2026-01-01',
    kind: 'note',
    title: 'x',
  });
  void journal;
}
