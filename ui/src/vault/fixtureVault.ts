// Builds a small real vault through the back end's own commands, for the view suites.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  createCase,
  createConsultation,
  createPatient,
  getPatientMetadata,
  saveCompanyMetadata,
  savePatientMetadata,
  saveReport,
} from '../commands';

export const OM = 'Occupational Medicine';

export interface FixtureVault {
  anna: string;
  bert: string;
  privateFolder: string;
  openEpisode: string;
  closedEpisode: string;
  caseId: string;
  letterFile: string;
  consultation: string;
  bertEpisode: string;
  bertReport: string;
}

export async function buildFixtureVault(vaultPath: string): Promise<FixtureVault> {
  const anna = await createPatient({
    name: 'Anna de Vries',
    dateOfBirth: '1980-05-01',
    companyName: 'Acme BV',
    vaultPath,
  });
  const bert = await createPatient({ name: 'Bert Jansen', dateOfBirth: '1975-02-11', vaultPath });
  const privateFolder = await createPatient({ name: 'Private 2026-03-01 0930', dateOfBirth: '2000-01-01', vaultPath });
  const priv = await getPatientMetadata({ patient: privateFolder, vaultPath });
  await savePatientMetadata({ patient: privateFolder, metadata: { ...priv, is_private: true }, vaultPath });

  const openEpisode = 'Episode_2026-01-05';
  const closedEpisode = 'Episode_2025-01-01_2025-03-01';
  await saveReport({
    title: 'Intake',
    content: '# Intake\n\nFirst talk.',
    reportType: 'consultation',
    patientName: anna,
    episodeName: openEpisode,
    specialty: OM,
    reportDate: '2026-01-06',
    vaultPath,
  });
  const letterFile = await saveReport({
    title: 'Clinical correspondence — Psychology (Dr. Smit)',
    content: 'Letter text',
    reportType: 'clinical_correspondence',
    patientName: anna,
    episodeName: openEpisode,
    specialty: OM,
    reportDate: '2026-01-10',
    authorSpecialty: 'Psychology',
    authorName: 'Dr. Smit',
    vaultPath,
  });
  await saveReport({
    title: 'Old',
    content: 'Closed episode report',
    reportType: 'consultation',
    patientName: anna,
    episodeName: closedEpisode,
    specialty: OM,
    reportDate: '2025-01-02',
    vaultPath,
  });
  const bertEpisode = 'Episode_2026-02-01';
  const bertReport = await saveReport({
    title: 'Letter',
    content: 'From the GP',
    reportType: 'consultation',
    patientName: bert,
    episodeName: bertEpisode,
    specialty: OM,
    reportDate: '2026-02-02',
    vaultPath,
  });
  const consultation = await createConsultation({
    patient: anna,
    specialty: OM,
    episode: openEpisode,
    consultationDate: '2026-01-07',
    vaultPath,
  });
  const recordings = join(vaultPath, anna, OM, openEpisode, 'Recordings');
  await mkdir(recordings, { recursive: true });
  await writeFile(join(recordings, 'session-audio.webm'), 'audio');
  const c = await createCase({ patient: anna, label: 'Back pain', notes: 'Since March', vaultPath });

  await saveCompanyMetadata({
    metadata: {
      name: 'Acme BV',
      organization_type: 'client',
      referral_type: 'direct',
      departments: [{ name: 'Production', children: [{ name: 'Night shift', children: [] }] }],
    },
    vaultPath,
  });
  await saveCompanyMetadata({ metadata: { name: 'ArboNu', organization_type: 'arbodienst' }, vaultPath });
  await saveCompanyMetadata({ metadata: { name: 'Psy Care', organization_type: 'referral' }, vaultPath });
  return {
    anna,
    bert,
    privateFolder,
    openEpisode,
    closedEpisode,
    caseId: c.id,
    letterFile,
    consultation,
    bertEpisode,
    bertReport,
  };
}

const scrollAreas = new Set(['sidebar-scroll', 'in-progress-scroll', 'agenda-view', 'week-view']);

// happy-dom lays nothing out; the scroll areas of the sidebar and of the calendar's list and week
// get a size so that their rows render.
export function giveScrollAreasHeight(height = 4000): void {
  const proto = HTMLElement.prototype;
  const size = (name: 'clientHeight' | 'clientWidth', value: number) => {
    const original =
      Object.getOwnPropertyDescriptor(Element.prototype, name) ?? Object.getOwnPropertyDescriptor(proto, name);
    Object.defineProperty(proto, name, {
      configurable: true,
      get(this: HTMLElement) {
        if (scrollAreas.has(this.dataset.testid ?? '')) return value;
        return (original?.get?.call(this) as number | undefined) ?? 0;
      },
    });
  };
  size('clientHeight', height);
  size('clientWidth', 300);
}
