// @vitest-environment happy-dom
import { useLayoutEffect, useState } from 'react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createPatient, getPatientMetadata, saveCompanyMetadata, savePatientMetadata } from '../commands';
import { createDefaultFormData } from '../foundation/formData';
import type { ConsultationFormData } from '../foundation/types';
import { setTransport, type Transport } from '../shell';
import { transport } from '../shell/transport';
import { hostPerFile } from '../testing';
import { ContextNotesBox } from './ContextNotesBox';
import { useContextNotes, type PersonNoteSource } from './useContextNotes';

const suite = hostPerFile();

let latest: ConsultationFormData;
let setForm: (update: (prev: ConsultationFormData) => ConsultationFormData) => void;

function Harness({ start, persons = [] }: { start: Partial<ConsultationFormData>; persons?: PersonNoteSource[] }) {
  const [form, setFormState] = useState<ConsultationFormData>({ ...createDefaultFormData(), ...start });
  useLayoutEffect(() => {
    latest = form;
    setForm = setFormState;
  }, [form]);
  const notes = useContextNotes(form, setFormState, suite.vaultPath, persons);
  return <ContextNotesBox {...notes} />;
}

const box = (label: RegExp) => screen.getByRole<HTMLInputElement>('checkbox', { name: label });

beforeAll(async () => {
  const vaultPath = suite.vaultPath;
  await saveCompanyMetadata({
    metadata: { name: 'Acme', notes: 'Night shifts only.', referral_agency_name: 'Arbo Noord' },
    vaultPath,
  });
  await saveCompanyMetadata({
    metadata: { name: 'Arbo Noord', organization_type: 'arbodienst', notes: 'Reports within 48 hours.' },
    vaultPath,
  });
  const folder = await createPatient({ name: 'Anna Berg', dateOfBirth: '1980-05-01', vaultPath });
  const record = await getPatientMetadata({ patient: folder, vaultPath });
  await savePatientMetadata({ patient: folder, metadata: { ...record, notes: 'Prefers mornings.' }, vaultPath });
});

afterEach(cleanup);

describe('context notes', () => {
  it('ticks the company notes by itself and names the occupational health service of the company', async () => {
    render(<Harness start={{ company_name: 'Acme', patient_name: 'Anna Berg', date_of_birth: '1980-05-01' }} />);
    await waitFor(() => expect(box(/^Company notes/).checked).toBe(true));
    await waitFor(() => expect(latest.company_notes).toBe('Night shifts only.'));

    await waitFor(() => expect(box(/^Arbodienst notes/).disabled).toBe(false));
    expect(box(/^Arbodienst notes/).parentElement?.textContent).toBe('Arbodienst notes (Arbo Noord)');
    expect(box(/^Arbodienst notes/).checked).toBe(false);
    expect(latest.arbodienst_notes).toBeUndefined();

    // The person's notes are there but start unticked; ticking adds them to the form.
    await waitFor(() => expect(box(/^Person notes/).disabled).toBe(false));
    expect(latest.person_notes).toBeUndefined();
    await userEvent.click(box(/^Person notes/));
    await waitFor(() => expect(latest.person_notes).toBe('Prefers mornings.'));

    await userEvent.click(box(/^Company notes/));
    expect(latest.company_notes).toBeUndefined();
    expect(box(/^Company notes/).checked).toBe(false);
  });

  it('a company without a record offers neither company nor service notes', async () => {
    render(<Harness start={{ company_name: 'Nobody Inc' }} />);
    await waitFor(() => expect(screen.getByText('Company notes (none present)')).toBeTruthy());
    expect(screen.getByText('Arbodienst notes (none present)')).toBeTruthy();
    expect(box(/^Company notes/).disabled).toBe(true);
    expect(latest.company_notes).toBeUndefined();
    expect(latest.arbodienst_notes).toBeUndefined();
  });

  it('takes the doctor’s and the supervisor’s notes from the persons list by exact name', async () => {
    const persons = [
      { name: 'Dr. Smit', notes: 'Signs on Fridays.' },
      { name: 'Kees', notes: null },
    ];
    render(<Harness start={{ nameCompanyDoctor: 'Dr. Smit', supervisor: 'kees' }} persons={persons} />);
    expect(box(/^Doctor notes/).disabled).toBe(false);
    expect(screen.getByText('Supervisor notes (none present)')).toBeTruthy();
    await userEvent.click(box(/^Doctor notes/));
    expect(latest.doctor_notes).toBe('Signs on Fridays.');
  });

  it('typing a company name quickly looks it up once, after the typing stops', async () => {
    const inner = transport();
    const asked: string[] = [];
    const counting: Transport = {
      call(cmd, args) {
        if (cmd === 'get_company_metadata') asked.push(String(args.companyName));
        return inner.call(cmd, args);
      },
    };
    setTransport(counting);
    try {
      render(<Harness start={{ company_name: '' }} />);
      for (const name of ['A', 'Ac', 'Acm', 'Acme']) {
        act(() => setForm((prev) => ({ ...prev, company_name: name })));
        await new Promise((r) => setTimeout(r, 50));
      }
      await waitFor(() => expect(latest.company_notes).toBe('Night shifts only.'));
      expect(asked.filter((n) => n !== 'Arbo Noord')).toEqual(['Acme']);
    } finally {
      setTransport(inner);
    }
  });
});
