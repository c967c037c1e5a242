// @vitest-environment happy-dom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PromptComposer } from './PromptComposer';
import type { ComposerBlock, PickableItem } from './types';

const templates: PickableItem[] = [
  { id: 't1', name: 'Intake report', categories: ['Intake'], starred: true },
  { id: 't2', name: 'Follow-up report', categories: ['Follow-up'] },
];
const snippets: PickableItem[] = [
  { id: 's1', name: 'Work capacity', categories: ['Intake'] },
  { id: 's2', name: 'Return plan', categories: ['Follow-up'], starred: true },
];

function Harness({ start = [], onChange }: { start?: ComposerBlock[]; onChange?: (b: ComposerBlock[]) => void }) {
  const [blocks, setBlocks] = useState<ComposerBlock[]>(start);
  return (
    <PromptComposer
      snippets={snippets}
      templates={templates}
      categories={['Intake', 'Follow-up']}
      blocks={blocks}
      onChangeBlocks={(b) => {
        setBlocks(b);
        onChange?.(b);
      }}
      onToggleSnippetStarred={() => undefined}
    />
  );
}

const rows = () => within(screen.getByRole('list', { name: 'Prompt blocks' })).getAllByRole('listitem');
const rowTexts = () => rows().map((r) => r.textContent);

async function addBlock(label: string) {
  await userEvent.click(screen.getByRole('button', { name: /Add a block/ }));
  const list = screen.getByRole('listbox');
  const groups = within(list).getAllByRole('group');
  const inGroup = groups.filter((g) => g.getAttribute('aria-label') !== 'Favourites');
  await userEvent.click(
    inGroup.flatMap((g) => within(g).queryAllByRole('option')).find((o) => o.textContent?.includes(label))!,
  );
}

afterEach(cleanup);

describe('prompt composer', () => {
  it('starts with the note and adds chosen items as numbered blocks, the same item more than once', async () => {
    const changes = vi.fn();
    render(<Harness onChange={changes} />);
    expect(screen.getByText('Add blocks to compose your prompt')).toBeTruthy();
    await addBlock('Work capacity');
    await addBlock('Intake report');
    await addBlock('Work capacity');
    expect(rowTexts()).toEqual(['1SnippetWork capacity', '2TemplateIntake report', '3SnippetWork capacity']);
    const last = changes.mock.calls.at(-1)![0] as ComposerBlock[];
    expect(last.map((b) => `${b.sourceType}:${b.sourceId}`)).toEqual(['snippet:s1', 'template:t1', 'snippet:s1']);
    expect(new Set(last.map((b) => b.id)).size).toBe(3);

    // Removing one of the two equal blocks leaves the other.
    await userEvent.click(within(rows()[0]).getByRole('button', { name: 'Remove' }));
    expect(rowTexts()).toEqual(['1TemplateIntake report', '2SnippetWork capacity']);
  });

  it('moves blocks, with the first row unable to go up and the last unable to go down', async () => {
    const start: ComposerBlock[] = [
      { id: 'a', sourceType: 'template', sourceId: 't1' },
      { id: 'b', sourceType: 'snippet', sourceId: 's2' },
      { id: 'c', sourceType: 'template', sourceId: 't2' },
    ];
    render(<Harness start={start} />);
    expect(within(rows()[0]).getByRole<HTMLButtonElement>('button', { name: 'Move up' }).disabled).toBe(true);
    expect(within(rows()[2]).getByRole<HTMLButtonElement>('button', { name: 'Move down' }).disabled).toBe(true);
    await userEvent.click(within(rows()[2]).getByRole('button', { name: 'Move up' }));
    expect(rowTexts()).toEqual(['1TemplateIntake report', '2TemplateFollow-up report', '3SnippetReturn plan']);
    await userEvent.click(within(rows()[0]).getByRole('button', { name: 'Move down' }));
    expect(rowTexts()).toEqual(['1TemplateFollow-up report', '2TemplateIntake report', '3SnippetReturn plan']);
  });

  it('keeps a block whose source was deleted, which can still be moved and removed', async () => {
    const start: ComposerBlock[] = [
      { id: 'a', sourceType: 'template', sourceId: 'gone' },
      { id: 'b', sourceType: 'snippet', sourceId: 'also-gone' },
    ];
    render(<Harness start={start} />);
    expect(rowTexts()).toEqual(['1Template(deleted template)', '2Snippet(deleted snippet)']);
    await userEvent.click(within(rows()[0]).getByRole('button', { name: 'Move down' }));
    expect(rowTexts()).toEqual(['1Snippet(deleted snippet)', '2Template(deleted template)']);
    await userEvent.click(within(rows()[1]).getByRole('button', { name: 'Remove' }));
    expect(rowTexts()).toEqual(['1Snippet(deleted snippet)']);
  });

  it('with a category filter, favourites outside it are not offered but still count as starred', async () => {
    render(<Harness />);
    await userEvent.click(screen.getByRole('button', { name: 'Intake' }));
    await userEvent.click(screen.getByRole('button', { name: /Add a block/ }));
    const list = screen.getByRole('listbox');
    const group = (name: string) => within(list).getByRole('group', { name });
    expect(
      within(group('Favourites'))
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual([expect.stringContaining('Intake report')]);
    expect(
      within(group('Snippets'))
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual([expect.stringContaining('Work capacity')]);
    expect(within(list).queryByText('Return plan')).toBeNull();
  });
});
