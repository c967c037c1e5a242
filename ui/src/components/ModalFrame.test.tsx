// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState, type ReactNode } from 'react';
import { FullscreenFieldOverlay } from '../app/FullscreenFieldOverlay';
import { ExpandedQuestionEditor } from '../dossier/ExpandedQuestionEditor';
import { MarkdownEditor } from './MarkdownEditor';
import { ModalDialog } from './ModalDialog';
import { ModalFrame } from './ModalFrame';
import { SelectionActionHost, type SelectionActionState } from './SelectionActionHost';

afterEach(cleanup);

// The editor code is loaded once here, so that the editors below mount at once.
beforeAll(async () => {
  render(<MarkdownEditor value="" onChange={() => undefined} />);
  await waitFor(() => expect(document.querySelector('.cm-content')).not.toBeNull());
  cleanup();
});

type Shape = (onClose: () => void, children: ReactNode) => ReactNode;

const shapes: { name: string; frame: Shape }[] = [
  {
    name: 'a titled dialog',
    frame: (onClose, children) => (
      <ModalDialog isOpen title="Notes" onClose={onClose}>
        {children}
      </ModalDialog>
    ),
  },
  {
    name: 'a full-screen frame',
    frame: (onClose, children) => (
      <ModalFrame onClose={onClose} layer="fullscreen" label="Notes" backdropClassName="">
        {children}
      </ModalFrame>
    ),
  },
  {
    name: 'a floating box without backdrop',
    frame: (onClose, children) => (
      <ModalFrame onClose={onClose} layer="selectionBox" backdrop={false} label="Notes">
        {children}
      </ModalFrame>
    ),
  },
];

function Opener({ frame }: { frame: Shape }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Open notes</button>
      <button>Outside</button>
      {open &&
        frame(
          () => setOpen(false),
          <>
            <input aria-label="Note" />
            <button>Save</button>
          </>,
        )}
    </>
  );
}

describe('the modal frame', () => {
  it.each(shapes)(
    '$name takes the focus in, keeps Tab inside and gives the focus back on Escape',
    async ({ frame }) => {
      const user = userEvent.setup();
      render(<Opener frame={frame} />);
      const opener = screen.getByRole('button', { name: 'Open notes' });
      await user.click(opener);
      const dialog = screen.getByRole('dialog', { name: 'Notes' });
      expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Note' }));
      for (const shift of [false, true]) {
        for (let i = 0; i < 4; i++) {
          await user.tab({ shift });
          expect(dialog.contains(document.activeElement)).toBe(true);
        }
      }
      await user.keyboard('{Escape}');
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(opener);
    },
  );

  it.each(shapes)(
    '$name keeps Shift+Tab inside as the desktop window sends it (key "Unidentified", code "Tab")',
    async ({ frame }) => {
      const user = userEvent.setup();
      render(<Opener frame={frame} />);
      await user.click(screen.getByRole('button', { name: 'Open notes' }));
      const dialog = screen.getByRole('dialog', { name: 'Notes' });
      // From the first control of the frame (a titled dialog's close button, else the note).
      const first = dialog.querySelector<HTMLElement>('button, input');
      if (!first) throw new Error('no control in the frame');
      first.focus();
      const event = { key: 'Unidentified', code: 'Tab', shiftKey: true };
      expect(fireEvent.keyDown(first, event)).toBe(false);
      const last = screen.getByRole('button', { name: 'Save' });
      expect(document.activeElement).toBe(last);
      // And forward again from the last, with the same key.
      expect(fireEvent.keyDown(last, { ...event, shiftKey: false })).toBe(false);
      expect(dialog.contains(document.activeElement)).toBe(true);
      expect(document.activeElement).not.toBe(last);
    },
  );

  it('leaves Escape to an element inside that used it', () => {
    const onClose = vi.fn();
    render(
      <ModalFrame onClose={onClose} label="Notes">
        <input aria-label="Note" onKeyDown={(e) => e.key === 'Escape' && e.preventDefault()} />
      </ModalFrame>,
    );
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Note' }), { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

const selectionBox = (clear: () => void): SelectionActionState => ({
  isLoading: false,
  result: 'Lumbago is pain in the lower back.',
  action: 'explain',
  originalText: 'lumbago',
  error: null,
  awaitingInstructions: false,
  anchorRect: { top: 100, bottom: 120, left: 40, right: 200 },
  executeRephrase: () => undefined,
  clear,
});

// Layers as the page opens them one over another; the inner one is opened second. `focus` is
// where the focus goes when the layer opens: the editor of an editor layer, else the first control.
type Layer = { name: string; show: (onClose: () => void) => ReactNode; focus: (layer: HTMLElement) => Element | null };
const editorIn = (layer: HTMLElement) => layer.querySelector('.cm-content');
const button = (name: string) => (layer: HTMLElement) => within(layer).getByRole('button', { name });
const fieldEditor: Layer = {
  name: 'Details (Fullscreen)',
  show: (onClose) => (
    <FullscreenFieldOverlay
      field="patient_details"
      value="Works nights."
      onChange={() => undefined}
      onClose={onClose}
      placeholder=""
      makeSelectionExt={() => []}
    />
  ),
  focus: editorIn,
};
const dialog: Layer = {
  name: 'Ask about Anna',
  show: (onClose) => (
    <ModalDialog isOpen title="Ask about Anna" onClose={onClose}>
      <button>Expand editor</button>
    </ModalDialog>
  ),
  focus: button('Expand editor'),
};
const expandedEditor: Layer = {
  name: 'Expanded editor',
  show: (onClose) => (
    <ExpandedQuestionEditor
      label="Anna"
      value="What limits her work?"
      onChange={() => undefined}
      readOnly={false}
      canSend
      onSend={() => undefined}
      onCollapse={onClose}
      keys={[]}
      modelText="llama3"
    />
  ),
  focus: editorIn,
};
const explanation: Layer = {
  name: 'Explain',
  show: (onClose) => <SelectionActionHost selectionAction={selectionBox(onClose)} onReplace={() => undefined} />,
  focus: button('Copy'),
};

describe('layers opened over one another', () => {
  it.each([
    { outer: fieldEditor, inner: dialog },
    { outer: dialog, inner: expandedEditor },
    { outer: fieldEditor, inner: explanation },
    { outer: expandedEditor, inner: explanation },
  ])('Escape closes $inner.name over $outer.name, then the focus is back in the outer layer', ({ outer, inner }) => {
    const closeOuter = vi.fn();
    const closeInner = vi.fn();
    const { rerender } = render(<>{outer.show(closeOuter)}</>);
    const focusedOuter = outer.focus(screen.getByRole('dialog', { name: outer.name }));
    expect(focusedOuter).not.toBeNull();
    expect(document.activeElement).toBe(focusedOuter);

    rerender(
      <>
        {outer.show(closeOuter)}
        {inner.show(closeInner)}
      </>,
    );
    expect(document.activeElement).toBe(inner.focus(screen.getByRole('dialog', { name: inner.name })));
    fireEvent.keyDown(document.activeElement ?? document, { key: 'Escape' });
    expect(closeInner).toHaveBeenCalledTimes(1);
    expect(closeOuter).not.toHaveBeenCalled();

    rerender(<>{outer.show(closeOuter)}</>);
    expect(document.activeElement).toBe(focusedOuter);
    fireEvent.keyDown(document.activeElement ?? document, { key: 'Escape' });
    expect(closeOuter).toHaveBeenCalledTimes(1);
    expect(closeInner).toHaveBeenCalledTimes(1);
  });
});
