// @vitest-environment happy-dom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useShownWhenReady } from './useShownWhenReady';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function View({ open, ready }: { open: boolean; ready: boolean }) {
  const shown = useShownWhenReady(open, ready, 100);
  return shown ? <div role="dialog">Journal</div> : null;
}

it('opens with its content, or once the wait is over, and stays open until it is closed', () => {
  const view = render(<View open ready />);
  expect(screen.getByRole('dialog')).toBeTruthy();
  // Reading again while open does not close it.
  view.rerender(<View open ready={false} />);
  expect(screen.getByRole('dialog')).toBeTruthy();

  // Closed, then opened again on an answer still to come: hidden until the wait is over.
  view.rerender(<View open={false} ready={false} />);
  expect(screen.queryByRole('dialog')).toBeNull();
  view.rerender(<View open ready={false} />);
  act(() => void vi.advanceTimersByTime(99));
  expect(screen.queryByRole('dialog')).toBeNull();
  act(() => void vi.advanceTimersByTime(1));
  expect(screen.getByRole('dialog')).toBeTruthy();

  // An answer that comes within the wait opens it at once.
  view.rerender(<View open={false} ready={false} />);
  view.rerender(<View open ready={false} />);
  act(() => void vi.advanceTimersByTime(30));
  view.rerender(<View open ready />);
  expect(screen.getByRole('dialog')).toBeTruthy();
});
