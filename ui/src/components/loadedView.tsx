import { lazy, type ComponentType } from 'react';

// A view whose code is a script of its own, loaded on first use or ahead of it.
export interface LoadedView<P> {
  // Loads the view's code ahead of its first use.
  preload: () => Promise<unknown>;
  // Whether the code is in; an instance made then renders `Ready` and never suspends.
  isLoaded: () => boolean;
  Ready: ComponentType<P>;
  // The view that suspends until its code is in.
  Lazy: ComponentType<P>;
}

export function loadedView<P extends object>(load: () => Promise<ComponentType<P>>): LoadedView<P> {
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
