// @vitest-environment happy-dom
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { getReportContent, saveEpisodeMetadata, saveReport } from '../../commands';
import type { ConsultationFormData } from '../../foundation/types';
import { useConsultationForm } from '../../hooks/useConsultationForm';
import { useReportGeneration } from '../../hooks/useReportGeneration';
import { useVaultIndex, type CurrentReport } from '../../hooks/useVaultIndex';
import { hostPerFile, quietConsole } from '../../testing';
import { useReportSaving, type StoredReport } from '../useReportSaving';
import { scratchFolder } from '../../testing/scratchFolder';

const suite = hostPerFile();
afterEach(cleanup);
const DOMAIN = 'Occupational Medicine';

// Every file under a folder, as paths relative to it.
function filesUnder(root: string, rel = ''): string[] {
  const here = join(root, rel);
  if (!existsSync(here)) return [];
  return readdirSync(here).flatMap((name) => {
    const path = join(rel, name);
    return statSync(join(root, path)).isDirectory() ? filesUnder(root, path) : [path];
  });
}

const reportsOf = (patient: string) =>
  filesUnder(join(suite.vaultPath, patient)).filter((f) => f.includes('/Reports/') && f.endsWith('.md'));

function audioFile(): string {
  const path = join(scratchFolder('mv-take-'), 'take.webm');
  writeFileSync(path, 'audio bytes');
  return path;
}

interface Options {
  privateMode?: boolean;
  pendingAudio?: string | null;
  open?: CurrentReport | null;
}

function mount(o: Options = {}) {
  const h = { stored: [] as StoredReport[], recounts: [] as string[], clears: 0, warnings: 0, toasts: [] as string[] };
  const r = renderHook(() => {
    const form = useConsultationForm();
    const generation = useReportGeneration(DOMAIN);
    const vault = useVaultIndex(suite.vaultPath, generation.setError, DOMAIN);
    const [pendingAudio, setPendingAudio] = useState<string | null>(o.pendingAudio ?? null);
    const [seeded, setSeeded] = useState(false);
    if (!seeded && o.open) {
      setSeeded(true);
      vault.setCurrentReport(o.open);
    }
    const saving = useReportSaving({
      form,
      generation,
      vault,
      vaultPath: suite.vaultPath,
      privateMode: o.privateMode ?? false,
      currentSpecialty: DOMAIN,
      pendingAudio,
      setPendingAudio,
      raiseClearRecording: () => (h.clears += 1),
      setShowFirstSickDayWarning: (show) => {
        if (show) h.warnings += 1;
      },
      notify: (m) => h.toasts.push(m),
      recount: async (patient, which) => {
        h.recounts.push(`${patient}:${which ?? 'both'}`);
      },
      onStored: (report) => h.stored.push(report),
      deleteReport: vault.deleteReport,
    });
    return { form, generation, vault, saving, pendingAudio };
  });
  // Fills the form once the vault's index has been read, as a user sees it before typing.
  const fill = async (fields: Partial<ConsultationFormData>, report?: string) => {
    await waitFor(() => expect(r.result.current.vault.indexLoaded).toBe(true), { timeout: 10_000 });
    act(() => {
      r.result.current.form.setFormData((prev) => ({ ...prev, ...fields }));
      if (report !== undefined) r.result.current.generation.setResult(report);
    });
  };
  return { ...r, h, fill };
}

describe('saving a new report from the form', () => {
  it.each([
    {
      name: 'an empty report does nothing, not even an error',
      privateMode: false,
      fields: { patient_name: 'Anna Berg' },
      report: '',
      error: '',
    },
    {
      name: 'a form without a person name',
      privateMode: false,
      fields: { patient_name: ' ' },
      report: 'Text',
      error: 'Person Name and Date are required to save to Vuvod.',
    },
    {
      name: 'a form without a date',
      privateMode: false,
      fields: { patient_name: 'Anna Berg', date: '' },
      report: 'Text',
      error: 'Person Name and Date are required to save to Vuvod.',
    },
    {
      name: 'a private session without an appointment time',
      privateMode: true,
      fields: { appointment_datetime: '' },
      report: 'Text',
      error: 'An appointment date and time are required to save a private session.',
    },
  ])('$name', async ({ privateMode, fields, report, error }) => {
    const before = filesUnder(suite.vaultPath).length;
    const { result, fill, h } = mount({ privateMode });
    await fill(fields, report);
    await act(() => result.current.saving.saveAsNew());
    expect(result.current.generation.error).toBe(error);
    expect(h.warnings).toBe(0);
    expect(filesUnder(suite.vaultPath).length).toBe(before);
  });

  it('the error line of a refused save goes once the next save succeeds', async () => {
    const { result, fill } = mount();
    await fill({ patient_name: ' ', date: '2026-02-11' }, 'Text');
    await act(() => result.current.saving.saveAsNew());
    expect(result.current.generation.error).toBe('Person Name and Date are required to save to Vuvod.');
    await fill({ patient_name: 'Eef Bos', date_of_birth: '1971-01-01', first_sick_day_date: '2026-02-01' });
    await act(() => result.current.saving.saveAsNew());
    await waitFor(() => expect(result.current.saving.saveState).not.toBe('saving'));
    expect(reportsOf('Eef Bos (1971-01-01)')).toHaveLength(1);
    expect(result.current.generation.error).toBe('');

    // And after an update of the open report that follows a failed one.
    act(() => result.current.generation.setError('Failed to update: the disk is full'));
    await act(async () => {
      expect(await result.current.saving.update()).toBe(true);
    });
    expect(result.current.generation.error).toBe('');
  });

  it('without a first sick day the warning comes first; continuing stores into the episode of the form date with its metadata and company', async () => {
    const patient = 'Carla Dijk (1975-04-02)';
    const { result, fill, h } = mount();
    await fill(
      {
        patient_name: 'Carla Dijk',
        date_of_birth: '1975-04-02',
        date: '2026-02-10',
        company_name: ' Acme BV ',
        first_sick_day_date: '',
      },
      '# Report\n\n## Todos\n\n- [ ] Call the GP',
    );
    await act(() => result.current.saving.saveAsNew());
    expect(h.warnings).toBe(1);
    expect(existsSync(join(suite.vaultPath, patient))).toBe(false);

    await act(() => result.current.saving.store());
    const [file] = reportsOf(patient);
    expect(file).toMatch(new RegExp(`^${DOMAIN}/Episode_2026-02-10/Reports/20260210\\d{4} Consultation\\.md$`));
    const text = readFileSync(join(suite.vaultPath, patient, file), 'utf8');
    expect(text).toContain('# Report');
    const episodeFile = readFileSync(
      join(suite.vaultPath, patient, DOMAIN, 'Episode_2026-02-10', 'episode.md'),
      'utf8',
    );
    expect(episodeFile).toContain('Acme BV');
    expect(readFileSync(join(suite.vaultPath, patient, 'todo.md'), 'utf8')).toContain('Call the GP');
    // The stored report is the open one, so the next Save updates it instead of making a second.
    expect(result.current.vault.currentReport).toMatchObject({
      patient,
      specialty: DOMAIN,
      episode: 'Episode_2026-02-10',
    });
    expect(h.stored).toHaveLength(1);
    expect(h.stored[0]).toMatchObject({ patient, episode: 'Episode_2026-02-10', reportDate: '2026-02-10' });
    await act(() => result.current.saving.save());
    expect(reportsOf(patient)).toHaveLength(1);
    await waitFor(() => expect(result.current.saving.saveState).toBe('idle'));
  });

  it('in private mode the first save creates a "Private" person the form keeps; the second save uses the same folder', async () => {
    const { result, fill } = mount({ privateMode: true });
    await fill(
      {
        appointment_datetime: '2026-03-04T09:30',
        date: '2026-03-04',
        is_private: true,
        is_preventative: true,
        sex: 'F',
        age: '41',
      },
      'Private text',
    );
    await act(() => result.current.saving.saveAsNew());
    const folder = result.current.form.formData.patient_name;
    expect(folder.startsWith('Private ')).toBe(true);
    expect(reportsOf(folder)).toHaveLength(1);
    await act(() => result.current.vault.setCurrentReport(null));
    await act(() => result.current.saving.saveAsNew());
    expect(result.current.form.formData.patient_name).toBe(folder);
    expect(reportsOf(folder)).toHaveLength(2);
    expect(readdirSync(suite.vaultPath).filter((n) => n.startsWith('Private ')).length).toBe(1);
  });

  it('a pending recording is stored beside the report under the report time and linked from it; the form lets go of it', async () => {
    const patient = 'Dirk Visser (1960-06-06)';
    const { result, fill, h } = mount({ pendingAudio: audioFile() });
    await fill(
      {
        patient_name: 'Dirk Visser',
        date_of_birth: '1960-06-06',
        date: '2026-01-20',
        first_sick_day_date: '2026-01-15',
        transcription: ' What was said. ',
      },
      'Report with audio',
    );
    await act(() => result.current.saving.saveAsNew());
    const recordings = filesUnder(join(suite.vaultPath, patient, DOMAIN, 'Episode_2026-01-15', 'Recordings')).filter(
      (f) => f.endsWith('.webm'),
    );
    expect(recordings).toHaveLength(1);
    expect(recordings[0]).toMatch(/^20260120\d{4} Consultation\.webm$/);
    const [report] = reportsOf(patient);
    expect(readFileSync(join(suite.vaultPath, patient, report), 'utf8')).toContain(recordings[0]);
    expect(result.current.pendingAudio).toBeNull();
    expect(h.clears).toBe(1);
  });

  it('a recording that cannot be stored is left out with a message; the report is stored and the recording is not kept for the next person', async () => {
    quietConsole('error'); // the refused recording is logged
    const patient = 'Eva Mol (1990-09-09)';
    const { result, fill, h } = mount({ pendingAudio: '/nonexistent/take.webm' });
    await fill(
      { patient_name: 'Eva Mol', date_of_birth: '1990-09-09', date: '2026-01-21', first_sick_day_date: '2026-01-21' },
      'Report',
    );
    await act(() => result.current.saving.saveAsNew());
    expect(reportsOf(patient)).toHaveLength(1);
    expect(existsSync(join(suite.vaultPath, patient, DOMAIN, 'Episode_2026-01-21', 'Recordings'))).toBe(false);
    expect(result.current.pendingAudio).toBeNull();
    expect(h.toasts.some((t) => t.startsWith('The recording could not be stored'))).toBe(true);
  });
});

describe('updating what is open in the panel', () => {
  it('an edited report is written back into its file and starts the follow-ups', async () => {
    const patient = 'Frank Hol (1970-01-01)';
    const episode = 'Episode_2026-02-01';
    await saveEpisodeMetadata({
      patient,
      episode,
      specialty: DOMAIN,
      firstSickDayDate: '2026-02-01',
      isPreventative: false,
      vaultPath: suite.vaultPath,
    });
    const filename = await saveReport({
      title: 't',
      content: 'Old text',
      reportType: 'consultation',
      patientName: patient,
      episodeName: episode,
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });
    const { result, fill, h } = mount({ open: { patient, specialty: DOMAIN, episode, filename, status: null } });
    await fill({}, 'New text');
    await act(() => result.current.saving.save());
    const text = await getReportContent({ patient, episode, specialty: DOMAIN, filename, vaultPath: suite.vaultPath });
    expect(text).toContain('New text');
    expect(text).not.toContain('Old text');
    expect(reportsOf(patient)).toHaveLength(1);
    expect(h.stored.map((s) => s.filename)).toEqual([filename]);
  });

  it('todo.md is written back and both badges of the person are recounted, without follow-ups', async () => {
    const patient = 'Gert Bos (1955-05-05)';
    await saveEpisodeMetadata({
      patient,
      episode: 'Episode_2026-01-01',
      specialty: DOMAIN,
      firstSickDayDate: '2026-01-01',
      isPreventative: false,
      vaultPath: suite.vaultPath,
    });
    const { result, fill, h } = mount({
      open: { patient, specialty: '', episode: '', filename: 'todo.md', status: null },
    });
    await fill({}, '# Todos - Gert Bos\n\n- [ ] Phone the employer\n');
    await act(() => result.current.saving.save());
    expect(readFileSync(join(suite.vaultPath, patient, 'todo.md'), 'utf8')).toContain('- [ ] Phone the employer');
    expect(h.recounts).toEqual([`${patient}:both`]);
    expect(h.stored).toEqual([]);
  });

  it('release writes the edited draft and clears its review status; release after a failed update leaves the status', async () => {
    quietConsole('error'); // the failed update is logged
    const patient = 'Hanna Kok (1982-02-02)';
    const episode = 'Episode_2026-02-02';
    await saveEpisodeMetadata({
      patient,
      episode,
      specialty: DOMAIN,
      firstSickDayDate: '2026-02-02',
      isPreventative: false,
      vaultPath: suite.vaultPath,
    });
    const filename = await saveReport({
      title: 't',
      content: 'Draft',
      reportType: 'consultation',
      patientName: patient,
      episodeName: episode,
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });

    const missing = mount({
      open: { patient, specialty: DOMAIN, episode, filename: 'gone.md', status: 'ready_for_review' },
    });
    await missing.fill({}, 'Text');
    await act(() => missing.result.current.saving.release());
    expect(missing.result.current.generation.error).toMatch(/^Failed to update: /);
    expect(missing.result.current.vault.currentReport?.status).toBe('ready_for_review');

    const { result, fill } = mount({
      open: { patient, specialty: DOMAIN, episode, filename, status: 'ready_for_review' },
    });
    await fill({}, 'Reviewed draft');
    await act(() => result.current.saving.release());
    expect(result.current.generation.error).toBe('');
    expect(result.current.vault.currentReport?.status).toBeNull();
    expect(
      await getReportContent({ patient, episode, specialty: DOMAIN, filename, vaultPath: suite.vaultPath }),
    ).toContain('Reviewed draft');
  });
});
