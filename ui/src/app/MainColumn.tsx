import { lazy, Suspense } from 'react';
import { useAfterStart } from '../hooks/useAfterStart';

// The form and the report panel come as a script of their own: the first frame does not draw
// them, so the page's entry script, read before that frame, leaves them out.
const MainArea = lazy(() => import('./MainArea').then((m) => ({ default: m.MainArea })));

// The window's main column. While the window starts with the sidebar open, it stays empty until
// the sidebar's first rows are painted and the start is over: the form is the larger part of the
// first frame, and the rows are what a practitioner reaches for first.
export function MainColumn() {
  const empty = <main className="min-w-0 flex-1" />;
  if (!useAfterStart()) return empty;
  return (
    <Suspense fallback={empty}>
      <MainArea />
    </Suspense>
  );
}
