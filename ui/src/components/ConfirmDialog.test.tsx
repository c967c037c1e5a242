// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';
import { ModalDialog } from './ModalDialog';

afterEach(cleanup);

function Harness(props: {
  variant?: 'default' | 'danger';
  focusCancel?: boolean;
  onConfirm?: () => void;
  onCancel?: () => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Delete report</button>
      <ConfirmDialog
        isOpen={open}
        title="Delete Pipeline"
        message={'Delete "Keten"? This cannot be undone.'}
        confirmLabel="Confirm"
        variant={props.variant}
        focusCancel={props.focusCancel}
        onConfirm={() => {
          props.onConfirm?.();
          setOpen(false);
        }}
        onCancel={() => {
          props.onCancel?.();
          setOpen(false);
        }}
      />
    </>
  );
}

describe('ConfirmDialog', () => {
  it.each([
    { variant: 'default' as const, focusCancel: false, focused: 'Confirm', destructive: false },
    { variant: 'default' as const, focusCancel: true, focused: 'Cancel', destructive: false },
    // A destructive question always opens on "Cancel", whether the caller asks for it or not.
    { variant: 'danger' as const, focusCancel: false, focused: 'Cancel', destructive: true },
    { variant: 'danger' as const, focusCancel: true, focused: 'Cancel', destructive: true },
  ])(
    '$variant variant with focusCancel=$focusCancel focuses $focused',
    async ({ variant, focusCancel, focused, destructive }) => {
      const user = userEvent.setup();
      render(<Harness variant={variant} focusCancel={focusCancel} />);
      await user.click(screen.getByRole('button', { name: 'Delete report' }));
      const dialog = screen.getByRole('alertdialog', { name: 'Delete Pipeline' });
      expect(dialog.textContent).toContain('Delete "Keten"? This cannot be undone.');
      expect(document.activeElement).toBe(screen.getByRole('button', { name: focused }));
      expect(screen.getByRole('button', { name: 'Confirm' }).className.includes('bg-red-600')).toBe(destructive);
    },
  );

  it('confirms with Enter and gives the focus back to the button that opened it', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<Harness onConfirm={onConfirm} />);
    const opener = screen.getByRole('button', { name: 'Delete report' });
    await user.click(opener);
    await user.keyboard('{Enter}');
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('Enter on a destructive question that has just opened cancels it', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<Harness variant="danger" onConfirm={onConfirm} onCancel={onCancel} />);
    await user.click(screen.getByRole('button', { name: 'Delete report' }));
    await user.keyboard('{Enter}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('cancels with Escape and keeps Tab inside the dialog', async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    render(<Harness onCancel={onCancel} onConfirm={onConfirm} />);
    await user.click(screen.getByRole('button', { name: 'Delete report' }));
    const inside = ['Close', 'Cancel', 'Confirm'].map((name) => screen.getByRole('button', { name }));
    for (let i = 0; i < 4; i++) {
      await user.tab();
      expect(inside).toContain(document.activeElement);
    }
    await user.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('inside another dialog, Escape closes only the confirmation', async () => {
    const user = userEvent.setup();
    const onOuterClose = vi.fn();
    function Nested() {
      const [ask, setAsk] = useState(false);
      return (
        <ModalDialog isOpen title="Library" onClose={onOuterClose}>
          <button onClick={() => setAsk(true)}>Reset</button>
          <ConfirmDialog
            isOpen={ask}
            title="Reset Domains"
            message="Sure?"
            onConfirm={() => setAsk(false)}
            onCancel={() => setAsk(false)}
          />
        </ModalDialog>
      );
    }
    render(<Nested />);
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(onOuterClose).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Reset' }));
    await user.keyboard('{Escape}');
    expect(onOuterClose).toHaveBeenCalledTimes(1);
  });
});
