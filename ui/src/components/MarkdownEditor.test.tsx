// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { EditorState } from '@codemirror/state';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { EditorView, ViewPlugin } from '@codemirror/view';
import { undo } from '@codemirror/commands';
import { useState } from 'react';
import { MarkdownEditor } from './MarkdownEditor';
import { deletionAt } from './markdownSections';
import { collectHeadings } from './headingOutline';
import { headingFold } from './headingFold';
import { ensureSyntaxTree, foldable, syntaxTree } from '@codemirror/language';
import { boundedParsing, parsedLength } from './boundedParse';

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

// The editor gives a parse a few milliseconds by the clock, when a state is made and on each
// transaction; with the clock standing still the parse goes as far as it does on an idle machine.
function withClockStill<T>(work: () => T): T {
  if (vi.isFakeTimers()) return work();
  vi.useFakeTimers({ toFake: ['Date'] });
  try {
    return work();
  } finally {
    vi.useRealTimers();
  }
}

function stateOf(doc: string) {
  return withClockStill(() => EditorState.create({ doc, extensions: markdown({ base: markdownLanguage }) }));
}

function afterDelete(doc: string, line: number) {
  const d = withClockStill(() => deletionAt(stateOf(doc), line));
  if (!d) return null;
  return { kind: d.kind, text: doc.slice(0, d.from) + doc.slice(d.to) };
}

describe('what a delete mark removes', () => {
  it.each([
    ['a plain line', 4, 'line', REPORT.replace('Back pain since March.\n', '')],
    [
      'a heading with its subsections, up to the next heading of its level',
      3,
      'section',
      REPORT.replace(/## Findings[\s\S]*?(?=## Advice)/, ''),
    ],
    [
      'a sub-heading, up to the next higher heading (skipping "#" in code)',
      5,
      'section',
      REPORT.replace(/### Detail[\s\S]*?(?=## Advice)/, ''),
    ],
    [
      'the last section, with the line break before it',
      10,
      'section',
      REPORT.replace('\n## Advice\nRest two weeks.', ''),
    ],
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

describe('what folding a line hides', () => {
  const folded = (doc: string, line: number) =>
    withClockStill(() => {
      const state = EditorState.create({ doc, extensions: [markdown({ base: markdownLanguage }), headingFold] });
      const l = state.doc.line(line);
      const range = foldable(state, l.from, l.to);
      return range ? state.sliceDoc(range.from, range.to) : null;
    });
  it.each([
    ['a top heading: everything below it', 1, REPORT.slice('# Report'.length)],
    [
      'a heading: its subsections, up to the next heading of its level',
      3,
      '\nBack pain since March.\n### Detail\nWorse when lifting.\n```bash\n# not a heading\n```',
    ],
    ['the last heading: the rest of the text', 10, '\nRest two weeks.'],
    ['a code block: its body', 7, '\n# not a heading\n```'],
  ])('%s', (_name, line, hidden) => {
    expect(folded(REPORT, line)).toBe(hidden);
  });
  it('gives a heading directly followed by one of its level no fold', () => {
    expect(folded('## One\n## Two\nText', 1)).toBeNull();
  });
});

describe('a long text, parsed only a little past what is in view', () => {
  // Chapters of about 2 KB each; the second top-level heading stands far below the first.
  const chapter = (n: number) => `## Part ${n}\n\n${'Words of the report. '.repeat(90)}\n\n- item\n- item\n\n`;
  const body = Array.from({ length: 60 }, (_, i) => chapter(i + 1)).join('');
  const LONG = `# First\n\nOpening line.\n\n${body}# Second\n\nClosing line.\n`;
  // Texts above 1,000 characters count as long here, so that the test text stays small.
  const longState = () =>
    withClockStill(() => {
      let state = EditorState.create({
        doc: LONG,
        extensions: [boundedParsing(markdown({ base: markdownLanguage }), 1000), headingFold],
      });
      // As the editor does in the background: the whole text parsed once; then a key is typed.
      ensureSyntaxTree(state, state.doc.length, 10_000);
      state = state.update({ changes: { from: '# First\n\nOpening line'.length, insert: '!' } }).state;
      return state;
    });
  const SECOND = LONG.indexOf('# Second') + 1;

  it('after a key near the top, holds the parse only a little past the start and parses the rest when asked', () => {
    const state = longState();
    const tree = syntaxTree(state);
    expect(tree.length).toBe(state.doc.length);
    expect(parsedLength(tree)).toBeLessThan(30_000);
    expect(parsedLength(tree)).toBeLessThan(SECOND);
    const full = ensureSyntaxTree(state, state.doc.length, 10_000);
    expect(full && parsedLength(full)).toBe(state.doc.length);
    const names: string[] = [];
    for (let n = full?.resolveInner(SECOND + 3, 1) ?? null; n; n = n.parent) names.push(n.name);
    expect(names).toContain('ATXHeading1');
  });

  it('parses a short text whole', () => {
    const state = withClockStill(() => {
      const made = EditorState.create({
        doc: REPORT,
        extensions: boundedParsing(markdown({ base: markdownLanguage }), 1000),
      });
      ensureSyntaxTree(made, made.doc.length, 10_000);
      return made.update({ changes: { from: 1, insert: '!' } }).state;
    });
    expect(parsedLength(syntaxTree(state))).toBe(state.doc.length);
  });

  it("folds and deletes a top heading's section up to the next top heading, far below the parsed part", () => {
    const state = longState();
    const first = state.doc.line(1);
    // The section's end is looked for when it is read, in a parse bounded in time: with the
    // clock still, a busy machine cannot cut that parse short.
    const foldEnd = withClockStill(() => foldable(state, first.from, first.to)?.to);
    expect(foldEnd !== undefined && state.sliceDoc(foldEnd, foldEnd + 10)).toBe('\n\n# Second'.slice(0, 10));
    const gone = withClockStill(() => deletionAt(longState(), 1));
    expect(gone && state.sliceDoc(gone.to, gone.to + 8)).toBe('# Second');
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
  return waitFor(
    () => {
      const lines = [...document.querySelectorAll<HTMLElement>('.cm-line')];
      const index = lines.findIndex((l) => l.textContent === lineText);
      const cells = [...document.querySelectorAll<HTMLElement>('.mv-delete-gutter .cm-gutterElement')].filter(
        (c) => c.style.visibility !== 'hidden',
      );
      const mark = cells[index]?.querySelector<HTMLElement>('.mv-delete-mark');
      if (index < 0 || !mark) throw new Error(`no delete mark on "${lineText}"`);
      return mark;
    },
    { timeout: 15000 },
  );
}

describe('MarkdownEditor line looks', () => {
  it('sizes heading lines by level and sets code lines in the code font, lists included', async () => {
    const text = [
      '# Top',
      'Plain words.',
      '- item',
      '  ## Listed heading',
      '```text',
      'code line',
      '```',
      'Setext',
      '---',
      '    indented code',
    ].join('\n');
    render(<MarkdownEditor value={text} height={400} />);
    // The looks follow the parse, which may finish after the lines are shown.
    await waitFor(() => {
      const lines = [...document.querySelectorAll<HTMLElement>('.cm-line')];
      const kinds = lines.map((l) => [...l.classList].find((c) => c.startsWith('cm-mv-')) ?? '');
      expect(kinds).toEqual([
        'cm-mv-h1',
        '',
        '',
        'cm-mv-h2',
        'cm-mv-code',
        'cm-mv-code',
        'cm-mv-code',
        'cm-mv-h2',
        'cm-mv-h2',
        'cm-mv-code',
      ]);
    });
  });
});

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

describe('MarkdownEditor delete marks while the text changes', () => {
  it('keeps the marks below a line being typed into, and deletes the right line once lines are added above', async () => {
    const onDeleted = vi.fn();
    render(<Editor onDeleted={onDeleted} initial={'# Title\nfirst\nsecond'} />);
    const before = await markOnLine('second');
    const view = EditorView.findFromDOM(document.querySelector<HTMLElement>('.cm-editor')!)!;
    act(() =>
      view.dispatch({ changes: { from: view.state.doc.line(2).to, insert: ' typed' }, userEvent: 'input.type' }),
    );
    await waitFor(() => expect(screen.getByTestId('text').textContent).toBe('# Title\nfirst typed\nsecond'));
    expect(await markOnLine('second')).toBe(before);

    act(() => view.dispatch({ changes: { from: 0, insert: 'added\n' } }));
    await waitFor(() => expect(screen.getByTestId('text').textContent).toBe('added\n# Title\nfirst typed\nsecond'));
    fireEvent.mouseDown(await markOnLine('second'));
    expect(onDeleted).toHaveBeenCalledWith('line');
    expect(screen.getByTestId('text').textContent).toBe('added\n# Title\nfirst typed');
  });
});

describe('MarkdownEditor with a long text', () => {
  // The editor's view, caught through an extension the way any plugin sees it.
  function catchView() {
    const caught: { view: EditorView | null } = { view: null };
    const ext = ViewPlugin.define((view) => {
      caught.view = view;
      return {};
    });
    return { caught, ext };
  }
  const LONG = `# Long report\n\n${'A sentence of the report that fills the text up.\n'.repeat(5000)}`;

  it('reports typing once the keys pause, and at once when the editor loses the focus', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const onChange = vi.fn();
      const { caught, ext } = catchView();
      render(<MarkdownEditor value={LONG} onChange={onChange} extraExtensions={[ext]} height={400} />);
      await waitFor(() => expect(caught.view).not.toBeNull(), { timeout: 15000 });
      const view = caught.view!;
      for (const ch of 'abc') view.dispatch({ changes: { from: 2, insert: ch }, userEvent: 'input.type' });
      expect(onChange).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1000);
      expect(onChange).toHaveBeenCalledTimes(1);
      expect(onChange.mock.calls[0][0].startsWith('# cbaLong report')).toBe(true);

      view.dispatch({ changes: { from: 0, insert: 'x' }, userEvent: 'input.type' });
      fireEvent.blur(view.contentDOM);
      expect(onChange).toHaveBeenCalledTimes(2);
      expect(onChange.mock.calls[1][0].startsWith('x# cba')).toBe(true);
      vi.advanceTimersByTime(1000);
      expect(onChange).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it('with a flush handle, holds typing in a long text until the focus leaves or the owner flushes', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const onChange = vi.fn();
      const flushRef: { current: (() => string) | null } = { current: null };
      const { caught, ext } = catchView();
      const { unmount } = render(
        <MarkdownEditor value={LONG} onChange={onChange} flushRef={flushRef} extraExtensions={[ext]} height={400} />,
      );
      await waitFor(() => expect(caught.view).not.toBeNull(), { timeout: 15000 });
      const view = caught.view!;
      view.dispatch({ changes: { from: 2, insert: 'a' }, userEvent: 'input.type' });
      vi.advanceTimersByTime(2000);
      expect(onChange).not.toHaveBeenCalled();
      // The owner's flush reports the held typing once and returns the text.
      expect(flushRef.current!().startsWith('# aLong report')).toBe(true);
      expect(onChange).toHaveBeenCalledTimes(1);
      expect(flushRef.current!().startsWith('# aLong report')).toBe(true);
      expect(onChange).toHaveBeenCalledTimes(1);

      view.dispatch({ changes: { from: 0, insert: 'x' }, userEvent: 'input.type' });
      fireEvent.blur(view.contentDOM);
      expect(onChange).toHaveBeenCalledTimes(2);
      view.dispatch({ changes: { from: 0, insert: 'y' }, userEvent: 'input.type' });
      // Closing the editor reports what was still held.
      unmount();
      expect(onChange).toHaveBeenCalledTimes(3);
      expect(onChange.mock.calls[2][0].startsWith('yx# a')).toBe(true);
      expect(flushRef.current).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows a new long text given from outside, without reporting it back', async () => {
    const onChange = vi.fn();
    const { caught, ext } = catchView();
    const { rerender } = render(<MarkdownEditor value="" onChange={onChange} extraExtensions={[ext]} height={400} />);
    await waitFor(() => expect(caught.view).not.toBeNull(), { timeout: 15000 });
    rerender(<MarkdownEditor value={LONG} onChange={onChange} extraExtensions={[ext]} height={400} />);
    await waitFor(() => expect(document.querySelector('.cm-line')?.textContent).toBe('# Long report'));
    expect(caught.view!.state.doc.toString()).toBe(LONG);
    // The old text is not one undo away.
    expect(undo(caught.view!)).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
  });
});
