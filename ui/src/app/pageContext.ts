import { createContext, useContext } from 'react';
import type { PageState } from './usePageState';

export const PageContext = createContext<PageState | null>(null);

// The page's shared state, for the panes and the dialog host under the page provider.
export function usePage(): PageState {
  const page = useContext(PageContext);
  if (!page) throw new Error('usePage is used outside the page provider');
  return page;
}
