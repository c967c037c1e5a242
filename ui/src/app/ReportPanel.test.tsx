// @vitest-environment happy-dom
import { afterEach, beforeAll, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { EditorView, ViewPlugin } from '@codemirror/view';
import { useState } from 'react';
import { useLatest } from '../hooks';
import { ReportPanel } from './ReportPanel';

afterEach(cleanup);
beforeAll(async () => {
  await import('../components/MarkdownEditorView');
}, 60_000);

const LONG = `# Long report\n\n${'A sentence of the report that fills the text up.\n'.repeat(5000)}`;

// The panel in a page that keeps the report text in its state and, like the page's save,
// reads that state when the save button is pressed.
function Page({ caught, saved }: { caught: { view: EditorView | null }; saved: string[] }) {
  const [result, setResult] = useState(LONG);
  const latestRef = useLatest(result);
  const [ext] = useState(() =>
    ViewPlugin.define((view) => {
      caught.view = view;
      return {};
    }),
  );
  return (
    <ReportPanel
      result={result}
      onResultChange={setResult}
      thinking=""
      pipelineTrace={null}
      currentReport={null}
      saveState="idle"
      isSaving={false}
      loading={false}
      onSave={() => saved.push(latestRef.current)}
      onSaveAsNew={() => undefined}
      onFullscreen={() => undefined}
      onNotify={() => undefined}
      makeSelectionExt={() => ext}
    />
  );
}

it('saves the words just typed into a long report, though the editor still has the focus', async () => {
  const caught: { view: EditorView | null } = { view: null };
  const saved: string[] = [];
  render(<Page caught={caught} saved={saved} />);
  await waitFor(() => expect(caught.view).not.toBeNull(), { timeout: 15000 });
  caught.view!.dispatch({ changes: { from: 2, insert: 'New ' }, userEvent: 'input.type' });
  fireEvent.click(screen.getByRole('button', { name: 'Save to Vuvod' }));
  expect(saved).toHaveLength(1);
  expect(saved[0].startsWith('# New Long report')).toBe(true);
});
