import { Suspense, useState } from 'react';
import { frontmatterEditorView } from './editorViews';
import type { FrontmatterEditorProps } from './frontmatterEditorProps';
import { cssSize } from './cssSize';

// Edits a set of named values as a front matter above a free Markdown text. The editor code is
// loaded when the first editor is shown.
export function FrontmatterEditor(props: FrontmatterEditorProps) {
  // An editor shown after the code is in renders it at once; the choice holds for its life.
  const [ready] = useState(frontmatterEditorView.isLoaded);
  if (ready) return <frontmatterEditorView.Ready {...props} />;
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
      <frontmatterEditorView.Lazy {...props} />
    </Suspense>
  );
}
