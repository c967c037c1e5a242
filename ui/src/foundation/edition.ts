import type { EditionConfig } from './types';

// The edition settings of this build.
export const editionConfig: EditionConfig = {
  llm: {
    visibleProviders: ['mavrel-cloud', 'ollama'],
    defaultActiveProfileId: 'default-mavrel-cloud',
  },
  vault: {
    sidebarOpenByDefault: false,
  },
  features: {
    sickLeaveTracking: true,
    professionalRegistration: true,
  },
};

// An organisation without its own reply deadline gives this many hours.
export const DEFAULT_DEADLINE_HOURS = 48;

// The top-up amounts of the cloud credit, in euro, in the order offered.
export const creditPacks: readonly number[] = [10, 25, 50, 75, 100, 150, 200];
