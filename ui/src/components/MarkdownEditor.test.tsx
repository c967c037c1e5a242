// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { EditorState } from '@codemirror/state';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { useState } from 'react';
import { MarkdownEditor } from './MarkdownEditor';
import { deletionAt } from './markdownSections';
import { collectHeadings } from './headingOutline';

afterEach(cleanup);
// The editor code is loaded on first use; loading it up front keeps the tests' waits short.
beforeAll(async () => {
  await import('./MarkdownEditorView');
}, 60_000);

const REPORT = [
  '# Report', // 1
  '', // 2
  '## Findings', // 3
  'Back pain since March.', // 4
  '### Detail', // 5
  'Worse when lifting.', // 6
  '```bash', // 7
  '# not a heading', // 8
  '```', // 9
  '## Advice', // 10
  'Rest two weeks.', // 11
].join('\n');

function stateOf(doc: string) {
  return EditorState.create({ doc, extensions: markdown({ base: markdownLanguage }) });
}

function afterDelete(doc: string, line: number) {
  const d = deletionAt(stateOf(doc), line);
  if (!d) return null;
  return { kind: d.kind, text: doc.slice(0, d.from) + doc.slice(d.to) };
}

describe('what a delete mark removes', () => {
  it.each([
    ['a plain line', 4, 'line', REPORT.replace('Back pain since March.\n', '')],
    ['a heading with its subsections, up to the next heading of its level', 3, 'section', REPORT.replace(/## Findings[\s\S]*?(?=## Advice)/, '')],
    ['a sub-heading, up to the next higher heading (skipping "#" in code)', 5, 'section', REPORT.replace(/### Detail[\s\S]*?(?=## Advice)/, '')],
    ['the last section, with the line break before it', 10, 'section', REPORT.replace('\n## Advice\nRest two weeks.', '')],
    ['the last line', 11, 'line', REPORT.replace('\nRest two weeks.', '')],
    ['a "#" line inside a code block, as a line', 8, 'line', REPORT.replace('# not a heading\n', '')],
  ])('%s', (_name, line, kind, text) => {
    expect(afterDelete(REPORT, line)).toEqual({ kind, text });
  });

  it('gives empty lines no mark', () => {
    expect(deletionAt(stateOf(REPORT), 2)).toBeNull();
  });

  it('treats a top heading as owning everything below', () => {
    expect(afterDelete(REPORT, 1)).toEqual({ kind: 'section', text: '' });
  });
});

describe('outline headings', () => {
  it('lists the headings outside code blocks with their levels', () => {
    expect(collectHeadings(REPORT).map((h) => [h.level, h.text, h.line])).toEqual([
      [1, 'Report', 1],
      [2, 'Findings', 3],
      [3, 'Detail', 5],
      [2, 'Advice', 10],
    ]);
  });
});

function Editor({ onDeleted, initial }: { onDeleted: (kind: string) => void; initial: string }) {
  const [text, setText] = useState(initial);
  return (
    <>
      <MarkdownEditor value={text} onChange={setText} showDeleteGutter onLineDeleted={onDeleted} height={400} />
      <pre data-testid="text">{text}</pre>
    </>
  );
}

// The delete mark beside the visible line with this text (gutter cells follow the lines in
// order, after one hidden spacer cell).
async function markOnLine(lineText: string): Promise<HTMLElement> {
  const lines = await waitFor(
    () => {
      const l = [...document.querySelectorAll<HTMLElement>('.cm-line')];
      if (l.length === 0) throw new Error('editor not shown yet');
      return l;
    },
    { timeout: 15000 },
  );
  const index = lines.findIndex((l) => l.textContent === lineText);
  const cells = [...document.querySelectorAll<HTMLElement>('.mv-delete-gutter .cm-gutterElement')].filter(
    (c) => c.style.visibility !== 'hidden',
  );
  const mark = cells[index]?.querySelector<HTMLElement>('.mv-delete-mark');
  if (index < 0 || !mark) throw new Error(`no delete mark on "${lineText}"`);
  return mark;
}

describe('MarkdownEditor delete gutter', () => {
  it('deletes a single line with the mouse and reports "line"', async () => {
    const onDeleted = vi.fn();
    render(<Editor onDeleted={onDeleted} initial={'# Title\nfirst\nsecond'} />);
    const mark = await markOnLine('first');
    expect(mark.getAttribute('aria-label')).toBe('Delete line');
    fireEvent.mouseDown(mark);
    expect(onDeleted).toHaveBeenCalledWith('line');
    expect(screen.getByTestId('text').textContent).toBe('# Title\nsecond');
  });

  it('deletes a heading with its section and reports "section"', async () => {
    const onDeleted = vi.fn();
    render(<Editor onDeleted={onDeleted} initial={'# A\n## B\nb text\n## C\nc text'} />);
    const mark = await markOnLine('## B');
    expect(mark.getAttribute('aria-label')).toBe('Delete section');
    fireEvent.mouseDown(mark);
    expect(onDeleted).toHaveBeenCalledWith('section');
    expect(screen.getByTestId('text').textContent).toBe('# A\n## C\nc text');
  });
});
