// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { SelectionActionHost, type SelectionActionState } from './SelectionActionHost';

afterEach(cleanup);

function state(over: Partial<SelectionActionState>): SelectionActionState {
  return {
    isLoading: false,
    result: null,
    action: null,
    originalText: 'pain in the lower back',
    error: null,
    awaitingInstructions: false,
    anchorRect: { top: 100, bottom: 120, left: 40, right: 200 },
    executeRephrase: vi.fn(),
    clear: vi.fn(),
    ...over,
  };
}

describe('SelectionActionHost', () => {
  it('shows nothing without an action', () => {
    render(<SelectionActionHost selectionAction={state({})} onReplace={() => {}} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks for optional instructions before a rephrase and sends them', async () => {
    const user = userEvent.setup();
    const s = state({ action: 'rephrase', awaitingInstructions: true });
    render(<SelectionActionHost selectionAction={s} onReplace={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Instructions' }));
    await user.keyboard('shorter{Enter}');
    expect(s.executeRephrase).toHaveBeenCalledWith('shorter');
  });

  it('replaces the selection with a rephrased text and closes', async () => {
    const user = userEvent.setup();
    const onReplace = vi.fn();
    const s = state({ action: 'rephrase', result: 'lower back pain' });
    render(<SelectionActionHost selectionAction={s} onReplace={onReplace} />);
    await user.click(screen.getByRole('button', { name: 'Replace selection' }));
    expect(onReplace).toHaveBeenCalledWith('lower back pain');
    expect(s.clear).toHaveBeenCalled();
  });

  it('shows an explanation without replacing, and Escape closes it', async () => {
    const user = userEvent.setup();
    const s = state({ action: 'explain', result: 'Lumbago is pain in the lower back.' });
    render(<SelectionActionHost selectionAction={s} onReplace={() => {}} />);
    expect(screen.getByRole('dialog', { name: 'Explain' }).textContent).toContain('Lumbago is pain in the lower back.');
    expect(screen.queryByRole('button', { name: 'Replace selection' })).toBeNull();
    await user.keyboard('{Escape}');
    expect(s.clear).toHaveBeenCalled();
  });
});
