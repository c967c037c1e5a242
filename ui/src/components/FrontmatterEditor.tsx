import { Suspense, lazy } from 'react';
import { afterStart } from '../shell';
import type { FrontmatterEditorProps } from './frontmatterEditorProps';
import { cssSize } from './markdownTheme';

const FrontmatterEditorView = lazy(() =>
  afterStart()
    .then(() => import('./FrontmatterEditorView'))
    .then((m) => ({ default: m.FrontmatterEditorView })),
);

// Edits a set of named values as a front matter above a free Markdown text. The editor code is
// loaded when the first editor is shown, not before the start's first rows are painted.
export function FrontmatterEditor(props: FrontmatterEditorProps) {
  return (
    <Suspense
      fallback={
        <div
          aria-busy="true"
          className="rounded-md border border-slate-300 bg-white"
          style={{ height: cssSize(props.height), minHeight: cssSize(props.minHeight) }}
        />
      }
    >
      <FrontmatterEditorView {...props} />
    </Suspense>
  );
}
