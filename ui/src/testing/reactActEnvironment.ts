// Test setup of every suite: React is told it runs under act(), as the testing library does by
// itself only where the runner offers global beforeAll/afterAll (ours does not). The library's
// waitFor still lifts the flag while it waits, so updates that arrive then are not warned about.
import { fileURLToPath } from 'node:url';
import { beforeAll, expect } from 'vitest';
import { preloadDialogs } from '../app/dialogViews';
import { preloadSelectionTooltips } from '../app/selectionTooltips';
import { frontmatterEditorView, markdownEditorView } from '../components/editorViews';
import { reachesModule } from './reachedModules';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// Whether the suite's file can load one of these modules (named from here); a suite that cannot
// never renders what they load lazily, and skips loading its code, which costs a small suite most
// of its time.
const testFile = expect.getState().testPath;
const reaches = (...modules: string[]) =>
  testFile === undefined ||
  reachesModule(
    testFile,
    modules.map((m) => fileURLToPath(new URL(m, import.meta.url))),
  );
const pageSuite = typeof document !== 'undefined';

// The editors' code is in before a page suite renders, so that an editor never suspends while
// its test is not waiting for it.
if (pageSuite && reaches('../components/editorViews.tsx'))
  await Promise.all([markdownEditorView.preload(), frontmatterEditorView.preload()]);

// So is the code of the dialogs and of the selection tooltip; it is loaded once the suite's own
// modules are in, so that the modules a suite replaces are replaced for the dialogs too.
if (pageSuite && reaches('../app/dialogViews.ts', '../app/selectionTooltips.ts'))
  beforeAll(() => Promise.all([preloadDialogs(), preloadSelectionTooltips()]));

export {};
