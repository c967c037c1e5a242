import type { ReactNode } from 'react';
import { PageContext } from './pageContext';
import { usePageState } from './usePageState';

// Runs the page's hooks and start-up once and hands their state to everything below.
export function PageProvider({ children }: { children: ReactNode }) {
  const page = usePageState();
  return <PageContext.Provider value={page}>{children}</PageContext.Provider>;
}
