// @vitest-environment happy-dom
import '../slowHost';
import { useState } from 'react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach } from 'vitest';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { getVaultIndex, saveCompanyMetadata, saveReport, type VaultIndex } from '../../commands';
import { useVaultIndex } from '../../hooks/useVaultIndex';
import { emitForTest } from '../../shell/event';
import { hostPerFile } from '../../testing';
import { buildFixtureVault, giveScrollAreasHeight, OM, type FixtureVault } from '../fixtureVault';
import type { VaultSidebarProps } from './sidebarTypes';
import { episodeKey, specialtyKey } from './treeKeys';
import { VaultSidebar } from './VaultSidebar';

const suite = hostPerFile();
let fx: FixtureVault;
let index: VaultIndex;

beforeAll(async () => {
  giveScrollAreasHeight();
  fx = await buildFixtureVault(suite.vaultPath);
  index = await getVaultIndex({ vaultPath: suite.vaultPath });
}, 30_000);
afterEach(cleanup);

function toggler(set: React.Dispatch<React.SetStateAction<Set<string>>>) {
  return (key: string) =>
    set((s) => {
      const n = new Set(s);
      if (n.has(key)) n.delete(key);
      else n.add(key);
      return n;
    });
}

// The root's part: the expanded sets and the search text.
function Harness(
  props: Partial<VaultSidebarProps> & { initial?: { persons?: string[]; specialties?: string[]; episodes?: string[] } },
) {
  const [persons, setPersons] = useState(() => new Set(props.initial?.persons ?? []));
  const [specialties, setSpecialties] = useState(() => new Set(props.initial?.specialties ?? []));
  const [episodes, setEpisodes] = useState(() => new Set(props.initial?.episodes ?? []));
  const [cases, setCases] = useState(() => new Set<string>());
  const [q, setQ] = useState('');
  return (
    <VaultSidebar
      vaultIndex={index}
      vaultPath={suite.vaultPath}
      searchQuery={q}
      onSearchChange={setQ}
      expandedPersons={persons}
      expandedSpecialties={specialties}
      expandedEpisodes={episodes}
      expandedCases={cases}
      onTogglePerson={toggler(setPersons)}
      onToggleSpecialty={toggler(setSpecialties)}
      onToggleEpisode={toggler(setEpisodes)}
      onToggleCase={toggler(setCases)}
      onCollapseAll={() => {
        setPersons(new Set());
        setSpecialties(new Set());
        setEpisodes(new Set());
        setCases(new Set());
      }}
      {...props}
    />
  );
}

const rowTexts = (testId: string) => screen.queryAllByTestId(testId).map((el) => el.textContent ?? '');

describe('the People tree of a real vault', () => {
  it('shows persons by name, private sessions in their own group, and the whole tree of a person', async () => {
    const user = userEvent.setup();
    const onLoadReport = vi.fn();
    const onSelectConsultation = vi.fn();
    const onTranscribe = vi.fn();
    const onSelectSpecialty = vi.fn();
    const onSelectEpisode = vi.fn();
    render(
      <Harness
        onSelectSpecialty={onSelectSpecialty}
        onSelectEpisode={onSelectEpisode}
        onLoadReport={onLoadReport}
        onSelectConsultation={onSelectConsultation}
        onTranscribeRecording={onTranscribe}
        personTodoCounts={{ [fx.anna]: 2 }}
        personReferralCounts={{ [fx.anna]: 1 }}
      />,
    );
    expect(screen.getByText('Private sessions · 1')).toBeTruthy();
    const names = rowTexts('person-node');
    expect(names.some((t) => t.startsWith('Anna de Vries') && !t.includes('1980'))).toBe(true);
    expect(names.filter((t) => t.startsWith('Private 2026-03-01 0930'))).toHaveLength(1);
    expect(screen.getByTitle('2 open todos')).toBeTruthy();
    expect(screen.getByTitle('1 open referral')).toBeTruthy();

    await user.click(screen.getAllByTestId('person-node').find((el) => el.textContent?.startsWith('Anna'))!);
    expect(screen.getByText('todo.md')).toBeTruthy();
    expect(screen.getByText('2 open')).toBeTruthy();
    expect(screen.getByText('Referrals')).toBeTruthy();
    expect(rowTexts('case-node')).toEqual(['Back pain']);
    await user.click(screen.getByTestId('case-node'));
    expect(screen.getByTestId('case-notes').textContent).toBe('Since March');
    expect(rowTexts('specialty-node').map((t) => t.replace(/\d+$/, ''))).toEqual(expect.arrayContaining([OM, 'Lab']));

    await user.click(screen.getAllByTestId('specialty-node').find((el) => el.textContent?.startsWith(OM))!);
    expect(onSelectSpecialty).toHaveBeenCalledWith(fx.anna, OM);
    const episodes = rowTexts('episode-node');
    expect(episodes).toEqual(expect.arrayContaining(['Episode 2026-01-054', 'Episode 2025-01-01 — 2025-03-011']));

    await user.click(screen.getAllByTestId('episode-node').find((el) => el.textContent?.startsWith('Episode 2026'))!);
    expect(onSelectEpisode).toHaveBeenCalledWith(fx.anna, fx.openEpisode, OM, false, '2026-01-05');
    expect(rowTexts('consultation-item')).toEqual([`${fx.consultation.replace('Consultation_', 'Session ')}0 files`]);
    expect(rowTexts('recording-item')).toEqual(['session-audio.webm']);
    expect(screen.getAllByTestId('report-item')).toHaveLength(2);
    // The colleague's letter carries its author once the episode's metadata has loaded.
    await waitFor(() => expect(screen.getByText('From: Psychology — Dr. Smit')).toBeTruthy());

    await user.click(screen.getByText('From: Psychology — Dr. Smit'));
    expect(onLoadReport).toHaveBeenCalledWith(fx.anna, fx.openEpisode, fx.letterFile, OM);
    await user.click(screen.getByTestId('consultation-item'));
    expect(onSelectConsultation).toHaveBeenCalledWith(fx.anna, OM, fx.openEpisode, fx.consultation);
    await user.click(screen.getByTestId('recording-item'));
    expect(onTranscribe).toHaveBeenCalledWith(fx.anna, OM, fx.openEpisode, 'session-audio.webm');
  });

  it('says it is loading until the index and the counts are read, then reads a person whole when it is opened', async () => {
    const user = userEvent.setup();
    const onError = vi.fn();
    const onLoadReport = vi.fn();
    function PersonByPerson() {
      const vault = useVaultIndex(suite.vaultPath, onError, OM);
      return (
        <Harness
          vaultIndex={vault.vaultIndex}
          personEntries={vault.personEntries}
          onShowPersons={vault.showPersons}
          loading={!vault.indexLoaded}
          countsLoading
          onLoadReport={onLoadReport}
        />
      );
    }
    render(<PersonByPerson />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(screen.queryByText('Vuvod is empty')).toBeNull();
    await waitFor(() => expect(rowTexts('person-node').some((t) => t.startsWith('Anna'))).toBe(true));
    // A filter on counts not yet read finds no one yet: it says so instead of "No open todos".
    await user.click(screen.getByTitle('Filter: people with open todos (click again for referrals)'));
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(screen.queryByText('No open todos')).toBeNull();
    await user.click(screen.getByTitle('Showing people with open todos — click for referrals'));
    await user.click(screen.getByTitle('Showing people with open referrals — click to show all'));

    await user.click(screen.getAllByTestId('person-node').find((el) => el.textContent?.startsWith('Anna'))!);
    await user.click(screen.getAllByTestId('specialty-node').find((el) => el.textContent?.startsWith(OM))!);
    // The episode's count is in the index; its reports come with the person's whole entry.
    expect(rowTexts('episode-node')).toEqual(expect.arrayContaining(['Episode 2026-01-054']));
    await user.click(screen.getAllByTestId('episode-node').find((el) => el.textContent?.startsWith('Episode 2026'))!);
    await waitFor(() => expect(screen.getAllByTestId('report-item')).toHaveLength(2));
    expect(rowTexts('recording-item')).toEqual(['session-audio.webm']);
    await user.click(await screen.findByText('From: Psychology — Dr. Smit'));
    expect(onLoadReport).toHaveBeenCalledWith(fx.anna, fx.openEpisode, fx.letterFile, OM);
    expect(onError).not.toHaveBeenCalled();
  });

  it('draws the icon of every kind of row in its own colour', async () => {
    render(
      <Harness
        initial={{
          persons: [fx.anna],
          specialties: [specialtyKey(fx.anna, OM)],
          episodes: [episodeKey(fx.anna, OM, fx.openEpisode)],
        }}
        personReferralCounts={{ [fx.anna]: 1 }}
        onOpenPersonOverview={() => {}}
      />,
    );
    // The colleague's letter shows its own icon once the episode's metadata has loaded.
    await screen.findByText('From: Psychology — Dr. Smit');
    const sheet = [...document.querySelectorAll('style')].map((s) => s.textContent ?? '').join('\n');
    const shown = new Set(
      [...document.querySelectorAll<HTMLElement>('[data-row-icon]')].map((el) => el.dataset.rowIcon ?? ''),
    );
    expect(shown).toEqual(
      new Set([
        'chevron-down.slate-400',
        'chevron-right.slate-400',
        'eye-off.slate-500',
        'user.slate-500',
        'layout-dashboard.slate-500',
        'more-horizontal.slate-500',
        'list-todo.blue-600',
        'share-2.amber-600',
        'briefcase.violet-600',
        'folder.amber-600',
        'calendar-days.sky-600',
        'check.emerald-600',
        'messages-square.indigo-500',
        'file-text.slate-500',
        'mail.amber-500',
        'mic.rose-500',
      ]),
    );
    for (const id of shown) {
      const rule = sheet.split('\n').find((r) => r.startsWith(`[data-row-icon="${id}"]{`));
      expect(rule, id).toMatch(/background-image:url\("data:image\/svg\+xml,%3Csvg.*%3C(path|circle|rect)/);
      expect(rule).not.toContain('currentColor');
    }
    expect(sheet).toContain(
      `[data-row-icon="user.slate-500"]{background-image:url("data:image/svg+xml,${encodeURIComponent('<svg')}`,
    );
    expect(sheet.split('\n').find((r) => r.startsWith('[data-row-icon="folder.amber-600"]'))).toContain(
      encodeURIComponent('stroke="#d97706"'),
    );
  });

  it('offers Reopen for a closed episode and Close for an open one', async () => {
    const user = userEvent.setup();
    const noop = () => {};
    render(
      <Harness
        onCloseEpisode={noop}
        onReopenEpisode={noop}
        initial={{ persons: [fx.anna], specialties: [specialtyKey(fx.anna, OM)] }}
      />,
    );
    const closed = screen.getAllByTestId('episode-node').find((el) => el.textContent?.includes('—'))!;
    await user.click(within(closed).getByTitle('Actions'));
    expect(screen.getByText('Reopen Episode')).toBeTruthy();
    expect(screen.queryByText('Close Episode')).toBeNull();
    await user.keyboard('{Escape}');
    const open = screen.getAllByTestId('episode-node').find((el) => !el.textContent?.includes('—'))!;
    await user.click(within(open).getByTitle('Actions'));
    expect(screen.getByText('Close Episode')).toBeTruthy();
    expect(screen.queryByText('Reopen Episode')).toBeNull();
  });

  it('filters by open todos, then referrals, with their empty texts', async () => {
    const user = userEvent.setup();
    render(<Harness personTodoCounts={{}} personReferralCounts={{ [fx.bert]: 1 }} />);
    const filter = () => screen.getByRole('button', { name: /^(Filter:|Showing)/ });
    await user.click(filter());
    expect(screen.getByText('No open todos')).toBeTruthy();
    expect(screen.getByText('All people are up to date.')).toBeTruthy();
    await user.click(filter());
    expect(rowTexts('person-node').map((t) => t.replace(/\d+$/, ''))).toEqual(['Bert Jansen']);
    await user.click(filter());
    expect(rowTexts('person-node').length).toBeGreaterThan(1);
  });

  it('a row that was not drawn again still reaches the actions the root gives now', async () => {
    const user = userEvent.setup();
    const first = vi.fn();
    const now = vi.fn();
    const { rerender } = render(
      <Harness
        initial={{
          persons: [fx.bert],
          specialties: [specialtyKey(fx.bert, OM)],
          episodes: [episodeKey(fx.bert, OM, fx.bertEpisode)],
        }}
        onLoadReport={first}
      />,
    );
    const report = await screen.findByTestId('report-item');
    rerender(
      <Harness
        initial={{
          persons: [fx.bert],
          specialties: [specialtyKey(fx.bert, OM)],
          episodes: [episodeKey(fx.bert, OM, fx.bertEpisode)],
        }}
        onLoadReport={now}
      />,
    );
    await user.click(report);
    expect(first).not.toHaveBeenCalled();
    expect(now).toHaveBeenCalledWith(fx.bert, fx.bertEpisode, fx.bertReport, OM);
  });

  it('shows the empty-vault state with its buttons, and no buttons while searching', () => {
    const onSelect = vi.fn();
    const { unmount } = render(<Harness vaultIndex={{}} onSelectVaultFolder={onSelect} />);
    expect(screen.getByText('Vuvod is empty')).toBeTruthy();
    screen.getByRole('button', { name: 'Select Vuvod Folder' }).click();
    expect(onSelect).toHaveBeenCalled();
    unmount();
    render(<Harness vaultIndex={{}} searchQuery="zzz" />);
    expect(screen.getByText('No matches found')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Select Vuvod Folder' })).toBeNull();
  });

  it('shows a report changed in the background after the next report update, without collapsing the episode', async () => {
    render(
      <Harness
        initial={{
          persons: [fx.bert],
          specialties: [specialtyKey(fx.bert, OM)],
          episodes: [episodeKey(fx.bert, OM, fx.bertEpisode)],
        }}
      />,
    );
    await waitFor(() => expect(screen.getAllByTestId('report-item')).toHaveLength(1));
    expect(screen.queryByText(/^From:/)).toBeNull();
    // A background job rewrites the report, then tells the page.
    const file = join(suite.vaultPath, fx.bert, OM, fx.bertEpisode, 'Reports', fx.bertReport);
    const text = await readFile(file, 'utf8');
    await act(() =>
      writeFile(file, text.replace('type: consultation', 'type: clinical_correspondence\nauthor_name: Huisarts Bos')),
    );
    // What a finished background generation sends.
    act(() =>
      emitForTest('report-generation-updated', {
        patient: fx.bert,
        specialty: OM,
        episode: fx.bertEpisode,
        filename: fx.bertReport,
      }),
    );
    await waitFor(() => expect(screen.getByText('From: Huisarts Bos')).toBeTruthy());
    expect(screen.getAllByTestId('report-item')).toHaveLength(1);
  });
});

describe('the tree by keyboard and hover', () => {
  const focused = () => document.activeElement as HTMLElement;
  const person = (name: string) => screen.getAllByTestId('person-node').find((el) => el.textContent?.startsWith(name))!;

  it("moves between visible rows, opens and closes them, and goes to a row's parent", async () => {
    const user = userEvent.setup();
    render(<Harness personTodoCounts={{ [fx.anna]: 2 }} />);
    const anna = person('Anna de Vries');
    expect(anna.title).toBe('Anna de Vries');
    anna.focus();
    await user.keyboard('{ArrowDown}');
    expect(focused()).toBe(person('Bert Jansen'));
    await user.keyboard('{ArrowUp}{ArrowRight}');
    expect(person('Anna de Vries').getAttribute('aria-expanded')).toBe('true');
    expect(focused()).toBe(person('Anna de Vries'));
    await user.keyboard('{ArrowRight}');
    expect(focused().getAttribute('aria-level')).toBe('2');
    expect(focused().textContent).toContain('todo.md');
    // Down through a domain opened with Right, then Left twice: to the domain, then to the person.
    const domain = screen.getAllByTestId('specialty-node').find((el) => el.textContent?.startsWith(OM))!;
    domain.focus();
    await user.keyboard('{ArrowRight}{ArrowDown}');
    expect(focused().dataset.testid).toBe('episode-node');
    await user.keyboard('{ArrowLeft}');
    expect(focused()).toBe(screen.getAllByTestId('specialty-node').find((el) => el.textContent?.startsWith(OM)));
    await user.keyboard('{ArrowLeft}');
    expect(focused().getAttribute('aria-expanded')).toBe('false');
    await user.keyboard('{ArrowLeft}');
    expect(focused()).toBe(person('Anna de Vries'));
    await user.keyboard('{ArrowLeft}');
    expect(person('Anna de Vries').getAttribute('aria-expanded')).toBe('false');
    await user.keyboard('{ArrowDown}{Enter}');
    expect(person('Bert Jansen').getAttribute('aria-expanded')).toBe('true');
  });

  it("shows a letter row's whole text on hover", async () => {
    render(
      <Harness
        initial={{
          persons: [fx.anna],
          specialties: [specialtyKey(fx.anna, OM)],
          episodes: [episodeKey(fx.anna, OM, fx.openEpisode)],
        }}
      />,
    );
    await screen.findByText('From: Psychology — Dr. Smit');
    const titles = screen.getAllByTestId('report-item').map((el) => el.title);
    expect(titles).toContainEqual(expect.stringMatching(/^\S.* — From: Psychology — Dr\. Smit$/));
  });

  it('walks a node menu by keys and gives the focus back to its button on Escape', async () => {
    const user = userEvent.setup();
    const onEdit = vi.fn();
    render(<Harness onOpenPersonDetail={onEdit} onDeletePerson={() => {}} />);
    const button = within(person('Anna de Vries')).getByTitle('Actions');
    await user.click(button);
    const entries = within(screen.getByRole('menu')).getAllByRole('menuitem');
    expect(focused()).toBe(entries[0]);
    await user.keyboard('{ArrowUp}');
    expect(focused().textContent).toBe('Delete');
    await user.keyboard('{ArrowDown}');
    expect(focused()).toBe(entries[0]);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe(button);
    await user.keyboard('{ArrowDown}');
    expect(focused().textContent).toBe('Edit');
    await user.keyboard('{Enter}');
    expect(onEdit).toHaveBeenCalledWith(fx.anna);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('the in-progress box', () => {
  it('lists a failed background report with its deadline and removes it through the root', async () => {
    await saveCompanyMetadata({
      metadata: {
        name: 'Acme BV',
        organization_type: 'client',
        deadline_hours: 24,
        departments: [{ name: 'Production', children: [{ name: 'Night shift', children: [] }] }],
      },
      vaultPath: suite.vaultPath,
    });
    const appointment = new Date(Date.now() - 2 * 3_600_000).toISOString();
    const folder = join(suite.vaultPath, fx.anna, OM, fx.openEpisode, 'Reports');
    const file = '202601200900 Stuck.md';
    await writeFile(
      join(folder, file),
      `---\ntype: consultation\nstatus: failed\nerror: Model offline\nappointment_datetime: ${appointment}\n---\n\n`,
    );
    const onDeleteReport = vi.fn(async () => {});
    render(<Harness onDeleteReport={onDeleteReport} />);
    const box = await screen.findByRole('region', { name: 'In progress' });
    expect(within(box).getByText('In progress · 1')).toBeTruthy();
    expect(within(box).getByText('Anna de Vries · Acme BV')).toBeTruthy();
    const left = within(box).getByText(/^(22h 0m|21h 59m) left$/);
    expect(left.dataset.tone).toBe('ok');
    expect(within(box).getByText('Model offline')).toBeTruthy();
    expect(within(box).queryByTitle('Retry generation')).toBeNull();
    await userEvent.setup().click(within(box).getByTitle('Remove from In Progress (deletes the stub file)'));
    expect(onDeleteReport).toHaveBeenCalledWith(fx.anna, fx.openEpisode, file, OM);
  });

  it('reads the list twice for a burst of generation events, not once per event', async () => {
    const first = suite.host.answered('get_in_progress_reports');
    render(<Harness />);
    await act(() => first);
    const asked = vi.spyOn(suite.host.transport, 'call');
    try {
      const reads = () => asked.mock.calls.filter(([cmd]) => cmd === 'get_in_progress_reports').length;
      // What a restart sends for each interrupted report it marks failed.
      const announce = (i: number) =>
        emitForTest('report-generation-updated', {
          patient: fx.anna,
          specialty: OM,
          episode: fx.openEpisode,
          filename: `20260120${String(i).padStart(4, '0')} Interrupted.md`,
        });
      // The sidebar listens once an event it is sent makes it read; then every read asked so far
      // is let come in, until no further one starts.
      await waitFor(() => {
        act(() => announce(9999));
        expect(reads()).toBeGreaterThan(0);
      });
      for (let seen = -1; seen !== asked.mock.calls.length;) {
        seen = asked.mock.calls.length;
        await act(async () => {
          await Promise.allSettled(asked.mock.results.map((r) => r.value as Promise<unknown>));
          // A task after them: a read queued behind the last one has started by then.
          await new Promise((resolve) => setTimeout(resolve, 0));
        });
      }
      asked.mockClear();

      const both = suite.host.answered('get_in_progress_reports', 2);
      act(() => {
        for (let i = 0; i < 40; i++) announce(i);
      });
      await act(() => both);
      expect(reads()).toBe(2);
    } finally {
      asked.mockRestore();
    }
  });

  it('is one Tab stop on the way from the search box to the tree, with the arrow keys inside it', async () => {
    const folder = join(suite.vaultPath, fx.anna, OM, fx.openEpisode, 'Reports');
    for (let i = 1; i <= 6; i++) {
      const status = i % 2 === 0 ? 'failed\nerror: Model offline' : 'ready_for_review';
      await writeFile(
        join(folder, `2026013${i}0900 Waiting ${i}.md`),
        `---\ntype: consultation\nstatus: ${status}\n---\n\n`,
      );
    }
    const user = userEvent.setup();
    render(<Harness />);
    const box = await screen.findByRole('region', { name: 'In progress' });
    await waitFor(() => expect(within(box).getAllByRole('listitem').length).toBeGreaterThanOrEqual(6));
    const entries = () => within(box).getAllByRole('listitem');

    // Tab by Tab from the search box: the list is passed in one step and the tree comes next.
    screen.getByPlaceholderText('Search people...').focus();
    const inList: Element[] = [];
    for (let i = 0; i < 12 && document.activeElement?.getAttribute('role') !== 'treeitem'; i++) {
      await user.tab();
      if (box.querySelector('ul')?.contains(document.activeElement)) inList.push(document.activeElement!);
    }
    expect(document.activeElement?.getAttribute('role')).toBe('treeitem');
    expect(inList).toHaveLength(1);
    expect(entries()[0].contains(inList[0])).toBe(true);

    // Inside, Down and Up go from entry to entry, Right and Left between an entry's buttons,
    // End and Home to the last and first entry.
    const first = inList[0] as HTMLElement;
    first.focus();
    await user.keyboard('{ArrowDown}');
    expect(entries()[1].contains(document.activeElement)).toBe(true);
    // A failed entry has two buttons: open and remove.
    const failed = entries().findIndex((e) => within(e).queryByTitle(/^Remove from In Progress/) !== null);
    first.focus();
    for (let i = 0; i < failed; i++) await user.keyboard('{ArrowDown}');
    const open = document.activeElement;
    expect(entries()[failed].contains(open)).toBe(true);
    await user.keyboard('{ArrowRight}');
    expect(document.activeElement).toBe(within(entries()[failed]).getByTitle(/^Remove from In Progress/));
    await user.keyboard('{ArrowLeft}');
    expect(document.activeElement).toBe(open);
    await user.keyboard('{End}');
    expect(entries().at(-1)!.contains(document.activeElement)).toBe(true);
    const last = document.activeElement;
    await user.keyboard('{Home}');
    expect(document.activeElement).toBe(first);
    await user.keyboard('{End}');

    // Leaving and coming back lands on the entry last visited.
    await user.tab();
    expect(box.querySelector('ul')?.contains(document.activeElement)).toBe(false);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(last);
  });

  it("shows a provider's refusal by its message, after the kind of failure", async () => {
    const folder = join(suite.vaultPath, fx.bert, OM, fx.bertEpisode, 'Reports');
    const error = 'Ollama API error (404): {"error":"model \\"llama3\\" not found, try pulling it first"}';
    await writeFile(
      join(folder, '202601210900 Refused.md'),
      `---\ntype: consultation\nstatus: failed\nerror: '${error}'\n---\n\n`,
    );
    render(<Harness />);
    const box = await screen.findByRole('region', { name: 'In progress' });
    expect(
      await within(box).findByText('Ollama API error (404): model "llama3" not found, try pulling it first'),
    ).toBeTruthy();
  });
});

describe('a change of vault', () => {
  it("drops the reports in progress of the vault left, and reads the new vault's after its index", async () => {
    const folder = join(suite.vaultPath, fx.anna, OM, fx.openEpisode, 'Reports');
    await writeFile(join(folder, '202601220900 Left.md'), `---\ntype: consultation\nstatus: failed\n---\n\n`);
    const other = join(suite.host.root, 'other-vault');
    await saveReport({
      title: 'Intake',
      content: 'x',
      reportType: 'consultation',
      patientName: 'Cor Bakker (1972-02-02)',
      episodeName: 'Episode_2026-01-01',
      specialty: OM,
      vaultPath: other,
    });
    const otherIndex = await getVaultIndex({ vaultPath: other });
    const onLoadReport = vi.fn();
    const { rerender } = render(<Harness onLoadReport={onLoadReport} />);
    const box = await screen.findByRole('region', { name: 'In progress' });
    expect(within(box).getByText(/Left/)).toBeTruthy();
    // The new vault is shown before its index is read: none of the old vault's items stay to be
    // opened, retried, stopped or deleted under the new vault.
    rerender(<Harness onLoadReport={onLoadReport} vaultPath={other} vaultIndex={{}} indexFresh={false} loading />);
    expect(screen.queryByRole('region', { name: 'In progress' })).toBeNull();
    const read = suite.host.answered('get_in_progress_reports');
    rerender(<Harness onLoadReport={onLoadReport} vaultPath={other} vaultIndex={otherIndex} indexFresh />);
    await read;
    await act(async () => {});
    expect(screen.queryByRole('region', { name: 'In progress' })).toBeNull();
    expect(onLoadReport).not.toHaveBeenCalled();
  });
});

describe('the Companies tab', () => {
  it('groups organisations by type with their person counts and department trees', async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    render(<Harness onOpenCompanyDetail={onOpen} />);
    await user.click(screen.getByRole('button', { name: 'Companies' }));
    await waitFor(() => expect(screen.getAllByTestId('company-node')).toHaveLength(3));
    const section = (id: string) =>
      within(screen.getByTestId(`section-${id}`))
        .getAllByTestId('company-node')
        .map((e) => e.textContent);
    expect(section('client')).toEqual(['Acme BV1']);
    expect(section('arbodienst')).toEqual(['ArboNu']);
    expect(section('referral')).toEqual(['Psy Care']);
    await user.click(screen.getByTitle('Show departments'));
    expect(rowTexts('department-node')).toEqual(['Production']);
    await user.click(screen.getByText('Production'));
    expect(rowTexts('department-node')).toEqual(['Production', 'Night shift']);
    await user.click(screen.getByText('ArboNu'));
    expect(onOpen).toHaveBeenCalledWith('ArboNu');
    await user.type(screen.getByPlaceholderText('Search companies...'), 'zzz');
    expect(screen.getByText('No companies found')).toBeTruthy();
  });

  it('lists a company created while the tab is shown once the root refreshes the vault', async () => {
    const user = userEvent.setup();
    const { rerender } = render(<Harness />);
    await user.click(screen.getByRole('button', { name: 'Companies' }));
    await waitFor(() => expect(screen.getAllByTestId('company-node').length).toBeGreaterThan(0));
    await saveCompanyMetadata({
      metadata: { name: 'Bakkerij Zon', organization_type: 'client' },
      vaultPath: suite.vaultPath,
    });
    // What the root does after the company editor saved: a fresh vault index.
    const fresh = await getVaultIndex({ vaultPath: suite.vaultPath });
    rerender(<Harness vaultIndex={fresh} />);
    await waitFor(() => expect(rowTexts('company-node')).toContain('Bakkerij Zon'));
  });
});
