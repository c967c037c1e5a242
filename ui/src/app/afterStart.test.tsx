// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, it } from 'vitest';
import { endStartAt, startHolds } from '../shell';
import { AfterStart } from './AfterStart';

const layer = (
  <AfterStart>
    <p>Dialog layer</p>
  </AfterStart>
);
const shown = () => screen.queryByText('Dialog layer') !== null;

it('shows what waits for the start once a key is pressed during it, or once it is over', async () => {
  // Each start ends when its time runs out (its mark never comes here).
  endStartAt('after-start-never-marked', 1500);
  const pressed = render(layer);
  expect(shown()).toBe(false);
  act(() => void fireEvent.keyDown(document.body, { key: 'a' }));
  await waitFor(() => expect(shown()).toBe(true));
  pressed.unmount();
  await waitFor(() => expect(startHolds()).toBe(false), { timeout: 30000 });

  endStartAt('after-start-never-marked', 1500);
  const waited = render(layer);
  expect(shown()).toBe(false);
  await waitFor(() => expect(shown()).toBe(true), { timeout: 30000 });
  waited.unmount();

  // Once the start is over it is there from the first render.
  render(layer);
  expect(shown()).toBe(true);
});
