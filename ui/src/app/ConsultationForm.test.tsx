// @vitest-environment happy-dom
import { useLayoutEffect, useState, type ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { EditorView } from '@codemirror/view';
import { createPatient } from '../commands';
import { createDefaultFormData } from '../foundation/formData';
import type { ConsultationFormData } from '../foundation/types';
import { hostPerFile } from '../testing';
import { ConsultationForm, type ConsultationFormProps } from './ConsultationForm';
import { formProps } from './formProps.fixture';

const suite = hostPerFile();

let latest: ConsultationFormData;

function Harness({
  start,
  over = {},
  children,
}: {
  start: Partial<ConsultationFormData>;
  over?: Partial<ConsultationFormProps>;
  children?: ReactNode;
}) {
  const [form, setForm] = useState<ConsultationFormData>({ ...createDefaultFormData(), ...start });
  useLayoutEffect(() => {
    latest = form;
  });
  return (
    <ConsultationForm {...formProps(form, setForm, { vaultPath: suite.vaultPath, ...over })}>
      {children}
    </ConsultationForm>
  );
}

// The case-details editor: the one editor whose text opens with front matter.
function caseEditor(): EditorView {
  for (const el of document.querySelectorAll<HTMLElement>('.cm-editor')) {
    const view = EditorView.findFromDOM(el);
    if (view?.state.doc.toString().startsWith('---')) return view;
  }
  throw new Error('no case-details editor');
}

function replaceInCase(search: string, insert: string) {
  const view = caseEditor();
  const at = view.state.doc.toString().indexOf(search);
  if (at < 0) throw new Error(`"${search}" is not in the case details`);
  act(() => view.dispatch({ changes: { from: at, to: at + search.length, insert }, userEvent: 'input.type' }));
}

beforeAll(async () => {
  await createPatient({ name: 'Anna Berg', dateOfBirth: '1980-05-01', vaultPath: suite.vaultPath });
  await createPatient({ name: 'Bram Vos', dateOfBirth: '1975-11-20', vaultPath: suite.vaultPath });
});

afterEach(cleanup);

const person: Partial<ConsultationFormData> = {
  company_name: 'Acme',
  first_name: 'Anna',
  last_name: 'Berg',
  patient_name: 'Anna Berg',
  date_of_birth: '1980-05-01',
  date: '2026-03-02',
  appointment_datetime: '',
};

describe('consultation form: the case details', () => {
  it('shows the form’s fields as front matter, with the report date at nine when no appointment is set', async () => {
    render(<Harness start={person} />);
    await waitFor(() => caseEditor());
    expect(caseEditor().state.doc.toString()).toBe(
      '---\ncompany: Acme\nfirst: Anna\nprefix: \nlast: Berg\ndob: 1980-05-01\nappointment: 2026-03-02T09:00\nfirst_day: \n---\n\n',
    );
    expect(screen.getByTestId('case-person').textContent).toBe('Person: Anna Berg');
  });

  it('writes edits back: a removed company line empties the company, an invalid date of birth keeps the old one', async () => {
    render(<Harness start={person} />);
    await waitFor(() => caseEditor());
    replaceInCase('company: Acme\n', '');
    replaceInCase('dob: 1980-05-01', 'dob: 1980-02-30');
    replaceInCase('first_day: ', 'first_day: 2026-02-27');
    await waitFor(() => expect(latest.company_name).toBe(''));
    expect(latest.date_of_birth).toBe('1980-05-01');
    expect(latest.first_sick_day_date).toBe('2026-02-27');
    expect(screen.getByText(/expected a date like 2026-07-25/)).toBeTruthy();
  });

  it('moves the report date with the appointment and keeps it when the appointment is cleared', async () => {
    render(<Harness start={{ ...person, appointment_datetime: '2026-03-02T10:00' }} />);
    await waitFor(() => caseEditor());
    replaceInCase('2026-03-02T10:00', '2026-03-09T08:30');
    await waitFor(() => expect(latest.date).toBe('2026-03-09'));
    expect(latest.appointment_datetime).toBe('2026-03-09T08:30');
    replaceInCase('appointment: 2026-03-09T08:30', 'appointment: ');
    await waitFor(() => expect(latest.appointment_datetime).toBe(''));
    expect(latest.date).toBe('2026-03-09');
  });

  it('the body below the front matter becomes the case notes', async () => {
    render(<Harness start={person} />);
    await waitFor(() => caseEditor());
    const view = caseEditor();
    act(() =>
      view.dispatch({
        changes: { from: view.state.doc.length, insert: 'Back pain since February.' },
        userEvent: 'input.type',
      }),
    );
    await waitFor(() => expect(latest.case_details).toBe('Back pain since February.'));
  });
});

describe('consultation form: persons', () => {
  it('offers the vault’s persons with their date of birth and hands the chosen folder on', async () => {
    const chosen = vi.fn();
    render(<Harness start={{}} over={{ onSelectExistingPerson: chosen }} />);
    const picker = await screen.findByRole('button', { name: /^Select an existing person\b/ });
    await userEvent.click(picker);
    const options = within(screen.getByRole('listbox'))
      .getAllByRole('option')
      .map((o) => o.textContent);
    expect(options).toEqual(['Anna Berg (1980-05-01)', 'Bram Vos (1975-11-20)']);
    await userEvent.click(screen.getByRole('option', { name: /Bram Vos/ }));
    expect(chosen).toHaveBeenCalledWith('Bram Vos (1975-11-20)');
  });

  it('the default vault (no vault path) has a person picker too', async () => {
    await createPatient({ name: 'Cas Default', dateOfBirth: '1990-01-01' });
    render(<Harness start={{}} over={{ vaultPath: '' }} />);
    await userEvent.click(await screen.findByRole('button', { name: /^Select an existing person\b/ }));
    expect(screen.getByRole('option', { name: 'Cas Default (1990-01-01)' })).toBeTruthy();
  });

  it('in private mode shows the session keys only, without person picker or person and company buttons', async () => {
    render(
      <Harness
        start={{ ...person, sex: 'F', age: '44', appointment_datetime: '2026-03-02T11:00' }}
        over={{ privateMode: true }}
      />,
    );
    await waitFor(() => caseEditor());
    expect(caseEditor().state.doc.toString()).toBe('---\nappointment: 2026-03-02T11:00\nsex: F\nage: 44\n---\n\n');
    expect(screen.getByRole('button', { name: 'Private Session' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Select an existing person\b/ })).toBeNull();
    expect(screen.queryByTitle('Add new person')).toBeNull();
    expect(screen.queryByTitle('Add new company')).toBeNull();
    expect(screen.queryByTestId('case-person')).toBeNull();
  });
});

describe('consultation form: the order of the Tab key', () => {
  afterEach(() => {
    Reflect.deleteProperty(window, 'innerWidth');
  });

  // The pane's width decides the layout; happy-dom lays nothing out, so the window's width stands in.
  it.each([
    ['stacked', 1000, ['Generate', 'Save to Vuvod']],
    ['wide', 1400, ['Save to Vuvod', 'Generate']],
  ])('%s, the Tab key meets the actions and the report in the order they are drawn', (layout, width, order) => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
    render(
      <Harness start={person}>
        <section aria-label="Report">
          <button type="button">Save to Vuvod</button>
        </section>
      </Harness>,
    );
    expect(document.querySelector('[data-layout]')?.getAttribute('data-layout')).toBe(layout);
    // Stacked, the actions are drawn above the report; side by side, the report stands between
    // the form and the actions. No control sets its own Tab place, so Tab follows the document.
    const buttons = [
      screen.getByRole('button', { name: 'Generate' }),
      screen.getByRole('button', { name: 'Save to Vuvod' }),
    ];
    expect(buttons.every((b) => b.tabIndex === 0)).toBe(true);
    const met = buttons
      .sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1))
      .map((b) => b.textContent?.trim());
    expect(met).toEqual(order);
  });
});
