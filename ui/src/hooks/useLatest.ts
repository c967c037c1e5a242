import { useLayoutEffect, useRef, type RefObject } from 'react';

// The value of the latest committed render, for callbacks that outlive the render that made
// them (timers, back-end answers, listeners). Read it in callbacks and effects, never while
// rendering; effects of the same commit already see the new value. A callback that knows the
// next value before React renders it (an answer just set into state) may write it ahead.
export function useLatest<T>(value: T): RefObject<T> {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}
