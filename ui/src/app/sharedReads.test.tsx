// @vitest-environment happy-dom
import { useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { act, cleanup, render, renderHook, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createPatient, getAllPersonsSummary, sharedReadCount } from '../commands';
import { useCommandAnswer } from '../hooks';
import { createDefaultFormData } from '../foundation/formData';
import type { ConsultationFormData } from '../foundation/types';
import { setTransport } from '../shell';
import { hostPerFile } from '../testing';
import { TimeTrackingDialog } from '../time/TimeTrackingDialog';
import { CompanyEditorDialog } from '../vault/editors/CompanyEditorDialog';
import { ConsultationForm } from './ConsultationForm';
import { formProps } from './formProps.fixture';

const suite = hostPerFile();
// Every command the page sends, in order.
const sent: string[] = [];
const personReads = () => sent.filter((c) => c === 'get_all_persons_summary').length;

beforeAll(async () => {
  await createPatient({ name: 'Anna Berg', dateOfBirth: '1980-05-01', vaultPath: suite.vaultPath });
  const host = suite.host.transport;
  setTransport({
    ...host,
    call: (cmd, args) => {
      sent.push(cmd);
      return host.call(cmd, args);
    },
  });
});
afterAll(() => setTransport(suite.host.transport));
afterEach(() => {
  cleanup();
  sent.length = 0;
});

function Form() {
  const [form, setForm] = useState<ConsultationFormData>(createDefaultFormData());
  return <ConsultationForm {...formProps(form, setForm, { vaultPath: suite.vaultPath })} />;
}

function TimeDialog() {
  return <TimeTrackingDialog isOpen vaultPath={suite.vaultPath} onClose={() => {}} onNotify={() => {}} />;
}

function CompanyDialog() {
  return (
    <CompanyEditorDialog
      isOpen
      company=""
      vaultPath={suite.vaultPath}
      onClose={() => {}}
      onSave={() => {}}
      professionTypes={[]}
    />
  );
}

async function personOptions(picker: RegExp, inTimeDialog = false): Promise<(string | null)[]> {
  const scope = inTimeDialog ? within(screen.getByRole('dialog', { name: 'Time tracking' })) : screen;
  await userEvent.click(await scope.findByRole('button', { name: picker }));
  const options = within(screen.getByRole('listbox'))
    .getAllByRole('option')
    .map((o) => o.textContent);
  await userEvent.keyboard('{Escape}');
  return options;
}

describe('the persons list, read once for every view that shows it', () => {
  it('the form, the time dialog and the company editor open together send one read and show its answer', async () => {
    const answered = suite.host.answered('get_all_persons_summary');
    render(
      <>
        <Form />
        <TimeDialog />
        <CompanyDialog />
      </>,
    );
    await answered;
    expect(personReads()).toBe(1);
    expect(await personOptions(/^Select an existing person\b/)).toEqual(['Anna Berg (1980-05-01)']);
    await userEvent.click(
      within(screen.getByRole('dialog', { name: 'Time tracking' })).getByRole('button', { name: 'A person' }),
    );
    expect(await personOptions(/^Person\b/, true)).toEqual(['Anna Berg (1980-05-01)']);
    expect(personReads()).toBe(1);
  });

  it('a view opened while another holds the list takes the answer in hand; once none holds it, it is let go', async () => {
    const first = suite.host.answered('get_all_persons_summary');
    const form = render(<Form />);
    await first;
    const dialog = render(<TimeDialog />);
    await userEvent.click(
      within(screen.getByRole('dialog', { name: 'Time tracking' })).getByRole('button', { name: 'A person' }),
    );
    expect(await personOptions(/^Person\b/, true)).toEqual(['Anna Berg (1980-05-01)']);
    expect(personReads()).toBe(1);

    dialog.unmount();
    form.unmount();
    await act(async () => {});
    expect(sharedReadCount()).toBe(0);
    const again = suite.host.answered('get_all_persons_summary');
    render(<TimeDialog />);
    await userEvent.click(
      within(screen.getByRole('dialog', { name: 'Time tracking' })).getByRole('button', { name: 'A person' }),
    );
    await again;
    expect(personReads()).toBe(2);
  });

  it('views that reload together send one new read, and a reload never takes an answer asked before it', async () => {
    const { vaultPath } = suite;
    const first = suite.host.answered('get_all_persons_summary');
    const both = renderHook(() => [
      useCommandAnswer(vaultPath, () => getAllPersonsSummary({ vaultPath })),
      useCommandAnswer(vaultPath, () => getAllPersonsSummary({ vaultPath })),
    ]);
    await act(() => first);
    expect(personReads()).toBe(1);
    await createPatient({ name: 'Bram Vos', dateOfBirth: '1975-11-20', vaultPath });
    let reloaded: Promise<unknown> = Promise.resolve();
    act(() => {
      reloaded = Promise.all(both.result.current.map((a) => a.reloaded()));
    });
    await act(() => reloaded);
    expect(personReads()).toBe(2);
    for (const answer of both.result.current)
      expect(answer.value?.map((p) => p.name)).toEqual(['Anna Berg', 'Bram Vos']);
    expect(both.result.current[0]?.value).toBe(both.result.current[1]?.value);
  });
});
