// @vitest-environment happy-dom
import { useLayoutEffect, useState } from 'react';
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { useResetOn } from './useResetOn';

afterEach(cleanup);

let renders = 0;
let firstCommit = '';
const counted = () => {
  renders += 1;
};

function Counter({ word, setsState }: { word: string; setsState: boolean }) {
  counted();
  const [length, setLength] = useState(-1);
  const [resets, setResets] = useState(0);
  useResetOn(word, (w) => {
    if (!setsState) return;
    setLength(w.length);
    setResets((r) => r + 1);
  });
  useLayoutEffect(() => {
    if (firstCommit === '') firstCommit = String(length);
  });
  return <span data-testid="shown">{`${length} ${resets}`}</span>;
}

it('resets in the first render without a second render when nothing is set, and again on a new key', () => {
  renders = 0;
  firstCommit = '';
  render(<Counter word="ab" setsState={false} />);
  // A page-wide hook with a reset that sets nothing at first costs the page one render, not two.
  expect(renders).toBe(1);
  cleanup();

  renders = 0;
  firstCommit = '';
  const view = render(<Counter word="abc" setsState />);
  // What the first reset sets is already in the first frame, never the state before it.
  expect(firstCommit).toBe('3');
  expect(screen.getByTestId('shown').textContent).toBe('3 1');
  view.rerender(<Counter word="abc" setsState />);
  expect(screen.getByTestId('shown').textContent).toBe('3 1');
  view.rerender(<Counter word="abcdef" setsState />);
  expect(screen.getByTestId('shown').textContent).toBe('6 2');
});
