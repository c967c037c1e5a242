// Test setup of every suite: React is told it runs under act(), as the testing library does by
// itself only where the runner offers global beforeAll/afterAll (ours does not). The library's
// waitFor still lifts the flag while it waits, so updates that arrive then are not warned about.
import { beforeAll } from 'vitest';
import { preloadDialogs } from '../app/dialogViews';
import { preloadSelectionTooltips } from '../app/selectionTooltips';
import { frontmatterEditorView, markdownEditorView } from '../components/editorViews';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// The editors' code is in before a page suite renders, so that an editor never suspends while
// its test is not waiting for it.
if (typeof document !== 'undefined') await Promise.all([markdownEditorView.preload(), frontmatterEditorView.preload()]);

// So is the code of the dialogs and of the selection tooltip; it is loaded once the suite's own
// modules are in, so that the modules a suite replaces are replaced for the dialogs too.
if (typeof document !== 'undefined') beforeAll(() => Promise.all([preloadDialogs(), preloadSelectionTooltips()]));

export {};
