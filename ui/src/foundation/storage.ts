import { logger } from './logger';

// Reading and writing the page's local storage. An unreadable value is logged and its default
// used; a storage that is missing or refuses a write never breaks the caller.

function store(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readStoredText(key: string): string | null {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function readStoredJson<T>(key: string, fallback: T): T {
  const raw = readStoredText(key);
  if (raw === null || raw === '') return fallback;
  try {
    return JSON.parse(raw) as T;
  } catch (error) {
    logger.error(`Failed to parse localStorage key "${key}":`, error);
    return fallback;
  }
}

export function readStoredNumber(key: string, fallback: number): number {
  const raw = readStoredText(key);
  if (raw === null) return fallback;
  const value = raw.trim() === '' ? Number.NaN : Number(raw);
  if (Number.isNaN(value)) {
    logger.error(`Invalid numeric value for localStorage key "${key}": "${raw}"`);
    return fallback;
  }
  return value;
}

// A flag is on only when it holds the text "true".
export function readStoredFlag(key: string, fallback: boolean): boolean {
  const raw = readStoredText(key);
  return raw === null ? fallback : raw === 'true';
}

export function writeStored(key: string, value: string): void {
  try {
    store()?.setItem(key, value);
  } catch (error) {
    logger.warn(`Could not write localStorage key "${key}":`, error);
  }
}

// Stores the text (null removes the key) and lets a failure reach the caller, for callers that
// report it in their own words.
export function writeStoredOrThrow(key: string, value: string | null): void {
  if (value === null) store()?.removeItem(key);
  else store()?.setItem(key, value);
}

export function writeStoredJson(key: string, value: unknown): void {
  writeStored(key, JSON.stringify(value));
}

export function removeStored(key: string): void {
  try {
    store()?.removeItem(key);
  } catch (error) {
    logger.warn(`Could not remove localStorage key "${key}":`, error);
  }
}
