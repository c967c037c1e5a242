// @vitest-environment happy-dom
import { useLayoutEffect, type ReactNode } from 'react';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, expect, it } from 'vitest';
import { endStartAt } from '../../shell';
import { giveScrollAreasHeight } from '../fixtureVault';
import { HoverAction } from './HoverAction';
import { PeopleTree } from './PeopleTree';
import type { RowWithDepth, SidebarRowList } from './sidebarRows';
import { TreeRow } from './TreeRow';

beforeAll(() => giveScrollAreasHeight());
afterEach(cleanup);

function listOf(names: string[]): SidebarRowList {
  const rows: RowWithDepth[] = names.map((person) => ({ kind: 'todo', key: `t\u0000${person}`, person, depth: 0 }));
  return { length: rows.length, at: (i) => rows[i] };
}

const renderRow = (row: RowWithDepth) => <span data-testid="row">{row.kind === 'todo' ? row.person : row.key}</span>;

it('keeps the element of a row that stays in view when rows above it come and go', () => {
  const names = Array.from({ length: 40 }, (_, i) => `Person ${i}`);
  const { rerender } = render(<PeopleTree rows={listOf(names)} query="" renderRow={renderRow} />);
  const before = screen.getByText('Person 20');
  expect(screen.getAllByTestId('row')).toHaveLength(40);

  // A narrower search drops the rows above it; the row moves up but is the same element.
  rerender(<PeopleTree rows={listOf(names.slice(18))} query="person" renderRow={renderRow} />);
  const after = screen.getByText('Person 20');
  expect(after).toBe(before);
  expect(after.parentElement?.style.transform).toBe('translateY(56px)');
  expect(screen.queryByText('Person 3')).toBeNull();
  expect(screen.getByTestId('sidebar-scroll').dataset.query).toBe('person');
});

// Layout effects of a parent run after its children's first commit is in the document.
function FirstCommit({ children, seen }: { children: ReactNode; seen: (rows: number) => void }) {
  useLayoutEffect(() => {
    seen(document.querySelectorAll('[data-testid="row"]').length);
  }, [seen]);
  return <>{children}</>;
}

it('draws the rows in view in its first render, before the list is measured', () => {
  const names = Array.from({ length: 500 }, (_, i) => `Person ${i}`);
  let first = -1;
  render(
    <FirstCommit
      seen={(n) => {
        first = n;
      }}
    >
      <PeopleTree rows={listOf(names)} query="" renderRow={renderRow} />
    </FirstCommit>,
  );
  // The first frame of the window shows rows, not an empty list that a second render fills.
  expect(first).toBeGreaterThan(0);
  expect(screen.getByText('Person 0')).toBeTruthy();
});

it('draws only the pages in view while the start holds, and a page past them once it is over', async () => {
  // The start ends when its time runs out (its mark never comes here).
  endStartAt('people-tree-rows-never-marked', 50);
  const names = Array.from({ length: 500 }, (_, i) => `Person ${i}`);
  render(<PeopleTree rows={listOf(names)} query="" renderRow={renderRow} />);
  // The scroll area is 4000 px high: nine pages of 16 rows of 28 px are in view.
  expect(screen.getAllByTestId('row')).toHaveLength(9 * 16);
  await waitFor(() => expect(screen.getAllByTestId('row')).toHaveLength(10 * 16));
});

it('is left by one Tab from a row, past all the rows below it, and entered again by Shift+Tab', async () => {
  const user = userEvent.setup();
  const names = Array.from({ length: 300 }, (_, i) => `Person ${i}`);
  const row = (r: RowWithDepth) => (
    <TreeRow
      depth={0}
      label={r.kind === 'todo' ? r.person : r.key}
      actions={
        <HoverAction title="Add" onClick={() => undefined}>
          +
        </HoverAction>
      }
    />
  );
  render(
    <>
      <input aria-label="Search" />
      <PeopleTree rows={listOf(names)} query="" renderRow={row} />
      <button type="button">Generate</button>
    </>,
  );
  const rows = screen.getAllByRole('treeitem');
  expect(rows.length).toBeGreaterThan(100);
  await user.click(screen.getByLabelText('Search'));
  await user.tab();
  expect(document.activeElement).toBe(rows[0]);
  // The row's own action, then out of the tree.
  await user.tab();
  expect(document.activeElement).toBe(within(rows[0]).getByRole('button', { name: 'Add' }));
  await user.tab();
  expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Generate' }));
  // From a row further down, the same; back from the row goes to what is before the tree.
  rows[40].focus();
  await user.tab();
  await user.tab();
  expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Generate' }));
  rows[40].focus();
  await user.tab({ shift: true });
  expect(document.activeElement).toBe(screen.getByLabelText('Search'));
});
