import { afterStart } from '../shell';
import type { FrontmatterEditorProps } from './frontmatterEditorProps';
import { loadedView } from './loadedView';
import type { MarkdownEditorProps } from './markdownEditorProps';

// The editors' code comes as scripts of their own, loaded when the first editor is shown, so
// that views without an editor start without it, and not before the start's first rows are painted.
export const markdownEditorView = loadedView<MarkdownEditorProps>(() =>
  afterStart()
    .then(() => import('./MarkdownEditorView'))
    .then((m) => m.MarkdownEditorView),
);
export const frontmatterEditorView = loadedView<FrontmatterEditorProps>(() =>
  afterStart()
    .then(() => import('./FrontmatterEditorView'))
    .then((m) => m.FrontmatterEditorView),
);
