import { Suspense, useState, type ComponentType } from 'react';
import type { LoadedView } from '../components/loadedView';

// A dialog whose code is a script of its own. One mounted after the code is in renders it at once;
// one mounted before suspends, showing nothing, until it is in. The choice holds for its life, so
// that a dialog is never mounted twice.
export function deferredView<P extends object>(view: LoadedView<P>): ComponentType<P> {
  function Deferred(props: P) {
    const [ready] = useState(view.isLoaded);
    if (ready) return <view.Ready {...props} />;
    return (
      <Suspense fallback={null}>
        <view.Lazy {...props} />
      </Suspense>
    );
  }
  return Deferred;
}
