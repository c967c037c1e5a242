import { getPersonIndex, type VaultIndex, type VaultPersonEntry } from '../commands';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { useCommandAnswer } from './useCommandAnswer';

// Where a view that acts on a person's domains and episodes finds them: the vault index when it
// is a fresh read, and the whole entries read for the open persons. The cached rows shown at
// start (and left standing when the fresh read fails) hold no domains: a view needing them
// reads the person's entry itself.
export interface PersonEntrySource {
  vaultPath: string;
  vaultIndex: VaultIndex;
  indexFresh: boolean;
  personEntries: VaultIndex;
}

// The person's entry with its domains as the source holds it fresh; null when the fresh index
// has no such person; undefined when only a cached row (or nothing) is in hand.
export function freshPersonEntry(source: PersonEntrySource, patient: string): VaultPersonEntry | null | undefined {
  if (Object.hasOwn(source.personEntries, patient)) return source.personEntries[patient];
  if (source.indexFresh) return Object.hasOwn(source.vaultIndex, patient) ? source.vaultIndex[patient] : null;
  return undefined;
}

// The person's entry, read from the vault when the source holds none fresh; null when the person
// is not in the vault or cannot be read.
export async function readPersonEntry(source: PersonEntrySource, patient: string): Promise<VaultPersonEntry | null> {
  const known = freshPersonEntry(source, patient);
  if (known !== undefined) return known;
  try {
    return await getPersonIndex({ patient, vaultPath: vaultPathArg(source.vaultPath) });
  } catch {
    return null;
  }
}

// The entry of `patient` (none: null) for a view open on that person: the fresh one in hand, or
// the person's entry read once when the view opens; undefined while it is read.
export function usePersonEntry(source: PersonEntrySource, patient: string | null): VaultPersonEntry | null | undefined {
  const known = patient === null ? null : freshPersonEntry(source, patient);
  const key = patient !== null && known === undefined ? JSON.stringify([source.vaultPath, patient]) : null;
  const read = useCommandAnswer(key, () =>
    getPersonIndex({ patient: patient ?? '', vaultPath: vaultPathArg(source.vaultPath) }),
  );
  if (known !== undefined) return known;
  if (read.loading) return undefined;
  return read.value ?? null;
}
