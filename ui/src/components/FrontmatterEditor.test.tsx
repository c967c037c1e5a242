// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { EditorView } from '@codemirror/view';
import { FrontmatterEditor } from './FrontmatterEditor';
import { checkValue, parseFrontmatterText, type FrontmatterField } from './frontmatterText';

afterEach(cleanup);
// The editor code is loaded on first use; loading it up front keeps the tests' waits short.
beforeAll(async () => {
  await import('./FrontmatterEditorView');
}, 60_000);

const schema: FrontmatterField[] = [
  { key: 'company', kind: 'text' },
  { key: 'dob', kind: 'date' },
  { key: 'appointment', kind: 'datetime' },
  { key: 'first_day', kind: 'date', omitWhenEmpty: true },
];

describe('value kinds', () => {
  it.each([
    ['date', '2026-07-25', { value: '2026-07-25' }],
    ['date', '2026-02-30', { error: 'expected a date like 2026-07-25' }],
    ['date', '25-07-2026', { error: 'expected a date like 2026-07-25' }],
    ['datetime', '2026-07-25T09:30', { value: '2026-07-25T09:30' }],
    ['datetime', '2026-07-25 9:30', { error: 'expected a date and time like 2026-07-25T09:30' }],
    ['bool', 'Yes', { value: 'true' }],
    ['bool', 'maybe', { error: 'expected true or false' }],
    ['sex', 'f', { value: 'F' }],
    ['sex', 'female', { error: 'expected M, F or X' }],
    ['age', '042', { value: '42' }],
    ['age', '4.5', { error: 'expected an age in whole years like 42' }],
    ['date', '  ', { value: '' }],
  ] as const)('%s %j', (kind, raw, expected) => {
    expect(checkValue(kind, raw)).toEqual(expected);
  });
});

describe('reading the text back', () => {
  const previous = { company: 'Acme', dob: '1980-03-14', appointment: '2026-03-02T09:00', first_day: '' };
  it('keeps the previous value of a refused key, empties an absent key and takes the body after the blank line', () => {
    const r = parseFrontmatterText('---\ncompany: Bakker BV\ndob: 1980-31-03\n---\n\nNotes\nmore', schema, previous);
    expect(r.values).toEqual({ company: 'Bakker BV', dob: '1980-03-14', appointment: '', first_day: '' });
    expect(r.body).toBe('Notes\nmore');
    expect(r.problems).toEqual([{ line: 3, message: 'expected a date like 2026-07-25' }]);
    expect(r.invalidValues).toBe(1);
  });
  it('takes nothing from a text without its two "---" lines', () => {
    const r = parseFrontmatterText('company: X\n\nNotes', schema, previous);
    expect(r.complete).toBe(false);
  });
  it('reports broken YAML on its line and keeps every value', () => {
    const r = parseFrontmatterText('---\ncompany: X\ndob: [1980\n---\n\n', schema, previous);
    expect(r.values).toEqual(previous);
    expect(r.problems[0].line).toBe(3);
  });
});

function editorView(): EditorView {
  const el = document.querySelector<HTMLElement>('.cm-editor');
  const view = el && EditorView.findFromDOM(el);
  if (!view) throw new Error('no editor');
  return view;
}

function typeAt(search: string, insert: string) {
  const view = editorView();
  const at = view.state.doc.toString().indexOf(search);
  act(() => view.dispatch({ changes: { from: at, to: at + search.length, insert }, userEvent: 'input.type' }));
}

describe('FrontmatterEditor', () => {
  const values = { company: 'Acme', dob: '1980-03-14', appointment: '', first_day: '' };

  it('shows the keys in order and reports typed values 250 ms after typing stops', async () => {
    const onChange = vi.fn();
    const onErrorsChange = vi.fn();
    render(
      <FrontmatterEditor
        schema={schema}
        values={values}
        body="Notes"
        onChange={onChange}
        onErrorsChange={onErrorsChange}
        height={200}
      />,
    );
    await waitFor(() => editorView(), { timeout: 15000 });
    expect(editorView().state.doc.toString()).toBe('---\ncompany: Acme\ndob: 1980-03-14\nappointment: \n---\n\nNotes');

    typeAt('1980-03-14', '1980-14-03');
    typeAt('Acme', 'Bakker');
    expect(onChange).not.toHaveBeenCalled();
    await waitFor(() => expect(onChange).toHaveBeenCalledTimes(1));
    expect(onChange).toHaveBeenCalledWith(
      { company: 'Bakker', dob: '1980-03-14', appointment: '', first_day: '' },
      'Notes',
    );
    expect(screen.getByRole('alert').textContent).toBe('Line 3: expected a date like 2026-07-25');
    expect(onErrorsChange).toHaveBeenLastCalledWith(1);
    // the refused text stays as typed
    expect(editorView().state.doc.toString()).toContain('dob: 1980-14-03');
  });

  it('empties a key whose line was removed', async () => {
    const onChange = vi.fn();
    render(<FrontmatterEditor schema={schema} values={values} body="" onChange={onChange} />);
    await waitFor(() => editorView(), { timeout: 15000 });
    typeAt('company: Acme\n', '');
    await waitFor(() => expect(onChange).toHaveBeenCalled());
    expect(onChange.mock.calls[0][0]).toEqual({ company: '', dob: '1980-03-14', appointment: '', first_day: '' });
  });

  it('rebuilds its text when the values change from outside', async () => {
    const onChange = vi.fn();
    const { rerender } = render(<FrontmatterEditor schema={schema} values={values} body="Notes" onChange={onChange} />);
    await waitFor(() => editorView(), { timeout: 15000 });
    rerender(
      <FrontmatterEditor
        schema={schema}
        values={{ ...values, company: 'Jansen', first_day: '2026-01-05' }}
        body="Other notes"
        onChange={onChange}
      />,
    );
    await waitFor(() =>
      expect(editorView().state.doc.toString()).toBe(
        '---\ncompany: Jansen\ndob: 1980-03-14\nappointment: \nfirst_day: 2026-01-05\n---\n\nOther notes',
      ),
    );
    expect(onChange).not.toHaveBeenCalled();
  });
});
