import type { PrivacyMode } from './types';

// The page-wide privacy mode: "protected" at start, and anything but exactly "open" counts as
// "protected".

let mode: PrivacyMode = 'protected';

export function normalizePrivacyMode(value: unknown): PrivacyMode {
  return value === 'open' ? 'open' : 'protected';
}

export function setPrivacyMode(value: unknown): void {
  mode = normalizePrivacyMode(value);
}

export function getPrivacyMode(): PrivacyMode {
  return mode;
}

export function isProtectedMode(): boolean {
  return mode === 'protected';
}
