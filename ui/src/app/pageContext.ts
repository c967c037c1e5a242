import { createContext, useContext } from 'react';
import type { HeaderSlice, SidebarSlice } from './pageSlices';
import type { PageState } from './usePageState';

// The page state under the page provider, in four contexts. The whole state changes with every
// change of the page (a keystroke in the form); the main area and the dialog host, which draw
// most of it, read it whole. The header and the sidebar read only the slice they draw, which
// changes when what they draw changes, and reach the actions through the page getter, a
// function that stays the same for the page's life and answers the state last committed.
export type PageGetter = () => PageState;

export const PageContext = createContext<PageState | null>(null);
export const HeaderContext = createContext<HeaderSlice | null>(null);
export const SidebarContext = createContext<SidebarSlice | null>(null);
export const PageGetterContext = createContext<PageGetter | null>(null);

function provided<T>(value: T | null, hook: string): T {
  if (value === null) throw new Error(`${hook} is used outside the page provider`);
  return value;
}

// The whole page state, for the main area and the dialog host.
export function usePage(): PageState {
  return provided(useContext(PageContext), 'usePage');
}

// What the header draws.
export function useHeader(): HeaderSlice {
  return provided(useContext(HeaderContext), 'useHeader');
}

// What the sidebar draws.
export function useSidebar(): SidebarSlice {
  return provided(useContext(SidebarContext), 'useSidebar');
}

// The page state at the time of the call, for actions run from a click rather than in a render.
export function usePageGetter(): PageGetter {
  return provided(useContext(PageGetterContext), 'usePageGetter');
}
