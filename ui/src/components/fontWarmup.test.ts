// @vitest-environment happy-dom
import { expect, it } from 'vitest';
import { waitFor } from '@testing-library/react';
import { markdown } from '@codemirror/lang-markdown';
import { warmEditorFonts } from './fontWarmup';
import { warmPageFonts } from './pageFontWarmup';

it('lays out its hidden samples once the page is idle and leaves nothing behind', async () => {
  const hidden = () => document.body.querySelectorAll('[aria-hidden="true"]').length;
  warmPageFonts();
  warmEditorFonts(() => markdown());
  expect(hidden()).toBe(1);
  await waitFor(() => expect(document.body.querySelector('.cm-editor')).not.toBeNull());
  await waitFor(() => expect(hidden()).toBe(0));
  // Only once a page: later editors find the fonts ready.
  warmPageFonts();
  warmEditorFonts(() => markdown());
  expect(hidden()).toBe(0);
});
