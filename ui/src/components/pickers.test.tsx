// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { Combobox } from './Combobox';
import { SearchableSelect } from './SearchableSelect';
import { orderComboboxOptions } from './comboboxOrder';
import { arrangeSelectOptions, filterSelectGroups, type SelectOption } from './selectOptions';

afterEach(cleanup);

describe('combobox ordering', () => {
  const orgs = ['Arbo Noord', 'Fysio Centrum', 'noord', 'Noordwest Zorg', 'Zorggroep Noord', 'Apotheek'];
  it.each([
    ['', ['Apotheek', 'Arbo Noord', 'Fysio Centrum', 'noord', 'Noordwest Zorg', 'Zorggroep Noord']],
    // exact match first (ignoring case), then prefix matches, then the rest containing the text
    ['Noord', ['noord', 'Noordwest Zorg', 'Arbo Noord', 'Zorggroep Noord']],
    ['zorg', ['Zorggroep Noord', 'Noordwest Zorg']],
    ['xyz', []],
  ])('typing %j lists %j', (text, expected) => {
    expect(orderComboboxOptions(orgs, text)).toEqual(expected);
  });
});

function ComboHarness({ onChange }: { onChange: (v: string) => void }) {
  const [v, setV] = useState('');
  return (
    <Combobox
      name="referral-org"
      value={v}
      options={['Arbo Noord', 'Noordwest Zorg', 'Fysio']}
      onChange={(t) => {
        setV(t);
        onChange(t);
      }}
      placeholder="Pick"
      emptyMessage="No match — the typed name is used"
    />
  );
}

describe('Combobox', () => {
  it('takes typed text as its value, lists matches and accepts a chosen option', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<ComboHarness onChange={onChange} />);
    const input = screen.getByRole('combobox');
    await user.type(input, 'noord');
    expect(onChange).toHaveBeenLastCalledWith('noord');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Noordwest Zorg', 'Arbo Noord']);
    await user.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(onChange).toHaveBeenLastCalledWith('Arbo Noord');
    expect(input).toHaveProperty('value', 'Arbo Noord');
    expect(screen.queryByRole('listbox')).toBeNull();
    await user.clear(input);
    await user.type(input, 'Nieuwe praktijk');
    expect(screen.getByText('No match — the typed name is used')).toBeTruthy();
    expect(onChange).toHaveBeenLastCalledWith('Nieuwe praktijk');
  });
});

describe('select ordering and grouping', () => {
  const options: SelectOption[] = [
    { value: 'x', label: 'Loose' },
    { value: 'tpl:2', label: 'Verslag', group: 'Templates' },
    { value: 'pipe:1', label: 'Keten', group: 'Pipelines' },
    { value: 'tpl:1', label: 'Intake', group: 'Templates' },
    { value: 'tpl:1', label: 'Intake', group: 'Favourites' },
    { value: 'a', label: 'Another' },
  ];
  it('puts grouped options first, groups by name, options by label', () => {
    expect(arrangeSelectOptions(options).map((g) => [g.group, g.options.map((o) => o.label)])).toEqual([
      ['Favourites', ['Intake']],
      ['Pipelines', ['Keten']],
      ['Templates', ['Intake', 'Verslag']],
      ['', ['Another', 'Loose']],
    ]);
  });
  it('keeps the given order when sorting is off', () => {
    expect(arrangeSelectOptions(options, false).map((g) => g.group)).toEqual([
      '',
      'Templates',
      'Pipelines',
      'Templates',
      'Favourites',
      '',
    ]);
  });
  it('searches within the arranged groups, joining groups of one name that the search brings together', () => {
    const unsorted = arrangeSelectOptions(options, false);
    expect(filterSelectGroups(unsorted, 'e').map((g) => [g.group, g.options.map((o) => o.label)])).toEqual([
      ['', ['Loose']],
      ['Templates', ['Verslag']],
      ['Pipelines', ['Keten']],
      ['Templates', ['Intake']],
      ['Favourites', ['Intake']],
      ['', ['Another']],
    ]);
    expect(filterSelectGroups(unsorted, 'VERS').map((g) => g.group)).toEqual(['Templates']);
    const split = arrangeSelectOptions(
      [
        { value: '1', label: 'Knee', group: 'A' },
        { value: '2', label: 'Back', group: 'B' },
        { value: '3', label: 'Knuckle', group: 'A' },
      ],
      false,
    );
    expect(filterSelectGroups(split, 'kn').map((g) => [g.group, g.options.map((o) => o.label)])).toEqual([
      ['A', ['Knee', 'Knuckle']],
    ]);
  });
});

describe('SearchableSelect', () => {
  const five: SelectOption[] = ['Echo', 'Delta', 'Charlie', 'Bravo', 'Alpha'].map((l) => ({
    value: l.toLowerCase(),
    label: l,
  }));

  it('shows no search box below six options, and one from six on that filters labels ignoring case', async () => {
    const user = userEvent.setup();
    const { rerender } = render(<SearchableSelect options={five} value="" onChange={() => {}} />);
    await user.click(screen.getByRole('button', { name: '— Select —' }));
    expect(screen.queryByRole('searchbox')).toBeNull();
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Alpha',
      'Bravo',
      'Charlie',
      'Delta',
      'Echo',
    ]);
    await user.keyboard('{Escape}');
    const six = [...five, { value: 'foxtrot', label: 'Foxtrot' }];
    rerender(<SearchableSelect options={six} value="" onChange={() => {}} />);
    await user.click(screen.getByRole('button', { name: '— Select —' }));
    const search = screen.getByRole('searchbox');
    expect(document.activeElement).toBe(search);
    await user.type(search, 'HA');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Alpha', 'Charlie']);
  });

  it('shows group headings, skips disabled options and reports the chosen value', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(
      <SearchableSelect
        placeholder="Add a block..."
        options={[
          { value: 'snp:1', label: 'Zeta snippet', group: 'Snippets' },
          { value: 'tpl:1', label: 'Beta', group: 'Templates', disabled: true },
          { value: 'tpl:2', label: 'Alpha', group: 'Templates' },
        ]}
        value=""
        onChange={onChange}
        resetAfterSelect
      />,
    );
    await user.click(screen.getByRole('button', { name: 'Add a block...' }));
    const groups = screen.getAllByRole('group');
    expect(groups.map((g) => g.getAttribute('aria-label'))).toEqual(['Snippets', 'Templates']);
    expect(
      within(groups[1])
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Alpha', 'Beta']);
    await user.click(screen.getByRole('option', { name: 'Beta' }));
    expect(onChange).not.toHaveBeenCalled();
    await user.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(onChange).toHaveBeenCalledWith('tpl:2');
    // a resetting picker shows its placeholder again
    expect(screen.getByRole('button', { name: 'Add a block...' })).toBeTruthy();
  });

  it("draws a vault's worth of persons in part, and reaches any of them by search and keys", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const persons = Array.from({ length: 10000 }, (_, i) => {
      const n = String(i).padStart(5, '0');
      return { value: `p${n}`, label: `Person ${n}` };
    });
    render(<SearchableSelect options={persons} value="p09998" onChange={onChange} />);
    await user.click(screen.getByRole('button', { name: 'Person 09998' }));
    const drawn = screen.getAllByRole('option');
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0].textContent).toBe('Person 00000');
    // the chosen option is active; the next one down is drawn once the keys reach it
    expect(screen.queryByRole('option', { name: 'Person 09999' })).toBeNull();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('option', { name: 'Person 09999' })).toBeTruthy();
    await user.keyboard('{Enter}');
    expect(onChange).toHaveBeenCalledWith('p09999');

    await user.click(screen.getByRole('button', { name: 'Person 09998' }));
    await user.type(screen.getByRole('searchbox'), '0999');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Person 00999',
      ...Array.from({ length: 10 }, (_, i) => `Person 0999${i}`),
    ]);
  });

  it('marks starred values and toggles a star without choosing the option', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const onToggleStar = vi.fn();
    render(
      <SearchableSelect
        options={[
          { value: 'tpl:a', label: 'Intake', group: 'Templates' },
          { value: 'tpl:b', label: 'Follow-up', group: 'Templates' },
        ]}
        value="tpl:b"
        onChange={onChange}
        starredValues={['tpl:a']}
        onToggleStar={onToggleStar}
      />,
    );
    await user.click(screen.getByRole('button', { name: 'Follow-up' }));
    expect(screen.getByRole('button', { name: 'Unstar Intake' }).getAttribute('aria-pressed')).toBe('true');
    await user.click(screen.getByRole('button', { name: 'Star Follow-up' }));
    expect(onToggleStar).toHaveBeenCalledWith('tpl:b');
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole('listbox')).toBeTruthy();
  });
});

describe('the lists close on Tab as the desktop window sends it', () => {
  // The window's web view gives Shift+Tab the key "Unidentified"; its code is still "Tab".
  const windowShiftTab = { key: 'Unidentified', code: 'Tab', shiftKey: true };

  it('Combobox', async () => {
    const user = userEvent.setup();
    render(<ComboHarness onChange={() => {}} />);
    await user.type(screen.getByRole('combobox'), 'noord');
    expect(screen.getByRole('listbox')).toBeTruthy();
    fireEvent.keyDown(screen.getByRole('combobox'), windowShiftTab);
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('SearchableSelect', async () => {
    const user = userEvent.setup();
    const options = ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot'].map((l) => ({ value: l, label: l }));
    render(<SearchableSelect options={options} value="" onChange={() => {}} />);
    await user.click(screen.getByRole('button', { name: '— Select —' }));
    fireEvent.keyDown(screen.getByRole('searchbox'), windowShiftTab);
    expect(screen.queryByRole('option')).toBeNull();
  });
});
