import { useState } from 'react';
import type { PageState } from './usePageState';

// What the header and the sidebar draw, taken out of the page state: values only, no actions
// (the panes run those through the page getter when they are used). A slice's members are each
// the page's own value, unchanged from render to render while the pane's content is, so a
// keystroke in the form or a running generation leaves both slices as they were.

export function headerSlice(page: PageState) {
  const { settings, cloud, updater } = page;
  return {
    appVersion: page.appVersion,
    vaultPath: page.vaultPath,
    privacyMode: settings.privacyMode,
    creditMe: cloud.me,
    creditLoading: cloud.loading,
    profiles: settings.llm.profiles,
    activeProfileId: page.profile.id,
    hasKey: page.activeApiKey !== '',
    privateMode: page.privateMode,
    showVault: page.vault.showVault,
    updateAvailable: updater.updateAvailable,
    updateVersion: updater.updateVersion,
    updating: updater.updating,
    checkError: updater.checkError,
    checkErrorDismissed: page.updateErrorDismissed,
    checking: updater.checkStatus === 'checking',
  };
}

export type HeaderSlice = ReturnType<typeof headerSlice>;

export function sidebarSlice(page: PageState) {
  const { vault, counts } = page;
  return {
    showVault: vault.showVault,
    vaultIndex: vault.vaultIndex,
    personEntries: vault.personEntries,
    loading: !vault.indexLoaded,
    indexFresh: vault.indexFresh,
    indexError: vault.indexError,
    countsLoading: !counts.counted,
    vaultPath: page.vaultPath,
    llmApiKeys: page.llmApiKeys,
    personTodoCounts: counts.todoCounts,
    personReferralCounts: counts.referralCounts,
    currentReport: vault.currentReport,
  };
}

export type SidebarSlice = ReturnType<typeof sidebarSlice>;

function sameMembers<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

// The slice of the previous render while every member is the same (Object.is), else the new
// one: the slice object changes only when what its pane draws changes, so a context holding it
// renders its readers only then. A new slice is kept as the state of the calling component,
// which React renders once more at once (as useResetOn does), before anything is shown.
export function useSteadySlice<T extends object>(next: T): T {
  const [kept, setKept] = useState(next);
  if (kept === next || sameMembers(kept, next)) return kept;
  setKept(next);
  return next;
}
