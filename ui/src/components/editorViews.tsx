import { lazy, type ComponentType } from 'react';
import type { FrontmatterEditorProps } from './frontmatterEditorProps';
import type { MarkdownEditorProps } from './markdownEditorProps';

export interface LoadedView<P> {
  // Loads the view's code ahead of its first use.
  preload: () => Promise<unknown>;
  // Whether the code is in; an instance made then renders `Ready` and never suspends.
  isLoaded: () => boolean;
  Ready: ComponentType<P>;
  // The view that suspends until its code is in.
  Lazy: ComponentType<P>;
}

function loadedView<P extends object>(load: () => Promise<ComponentType<P>>): LoadedView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then((view) => {
      loaded = view;
      return view;
    }));
  function Ready(props: P) {
    const View = loaded as ComponentType<P>;
    return <View {...props} />;
  }
  const Lazy = lazy(() => preload().then((view) => ({ default: view })));
  return { preload, isLoaded: () => loaded !== null, Ready, Lazy };
}

// The editors' code comes as scripts of their own, loaded when the first editor is shown, so
// that views without an editor start without it.
export const markdownEditorView = loadedView<MarkdownEditorProps>(() =>
  import('./MarkdownEditorView').then((m) => m.MarkdownEditorView),
);
export const frontmatterEditorView = loadedView<FrontmatterEditorProps>(() =>
  import('./FrontmatterEditorView').then((m) => m.FrontmatterEditorView),
);
