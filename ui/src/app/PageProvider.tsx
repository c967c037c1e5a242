import { useState, type ReactNode } from 'react';
import { useLatest } from '../hooks/useLatest';
import { HeaderContext, PageContext, PageGetterContext, SidebarContext } from './pageContext';
import { headerSlice, sidebarSlice, useSteadySlice } from './pageSlices';
import { usePageState } from './usePageState';

// Runs the page's hooks and start-up once and hands their state to everything below: whole, as
// the header's and the sidebar's slices, and through a getter of the latest state.
export function PageProvider({ children }: { children: ReactNode }) {
  const page = usePageState();
  const header = useSteadySlice(headerSlice(page));
  const sidebar = useSteadySlice(sidebarSlice(page));
  const latest = useLatest(page);
  const [getPage] = useState(() => () => latest.current);
  return (
    <PageGetterContext.Provider value={getPage}>
      <PageContext.Provider value={page}>
        <HeaderContext.Provider value={header}>
          <SidebarContext.Provider value={sidebar}>{children}</SidebarContext.Provider>
        </HeaderContext.Provider>
      </PageContext.Provider>
    </PageGetterContext.Provider>
  );
}
