import { useAfterStart } from '../hooks/useAfterStart';
import { MainArea } from './MainArea';

// The window's main column. While the window starts with the sidebar open, it stays empty until
// the sidebar's first rows are painted and the start is over: the form is the larger part of the
// first frame, and the rows are what a practitioner reaches for first.
export function MainColumn() {
  if (!useAfterStart()) return <main className="min-w-0 flex-1" />;
  return <MainArea />;
}
