// The types of the boundary that the record framework does not describe, declared by hand:
// plain JSON, and the shapes the back end writes as JSON of its own (core::DeclaredJson: the
// vault index, whose episodes come in two forms). The command map takes these by name.

// Any JSON value.
export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

export type JsonObject = { [key: string]: JsonValue };

// ---- Vault index ---------------------------------------------------------------------------

// An episode folder: its file names (newest first), or an object when it holds consultations
// or recordings.
export type VaultEpisodeEntry =
  | string[]
  | {
      consultations?: Record<string, string[]>;
      files?: string[];
      recordings?: string[];
    };

export interface VaultSpecialtyEntry {
  type: 'episodes';
  // Episode folder name → entry; loose files of the specialty folder under "Legacy".
  // In the persons index an episode's entry is the number of its items, without their names.
  episodes: Record<string, VaultEpisodeEntry | number>;
}

export interface VaultPersonEntry {
  is_private?: true;
  appointment_datetime?: string;
  cases: VaultCase[];
  companies: JsonValue[];
  searchText: string;
  specialties: Record<string, VaultSpecialtyEntry>;
}

// A case of the person as the index lists it: the case record with every key it was stored with.
export interface VaultCase {
  id: string;
  label: string;
  createdAt: number;
  updatedAt: number;
  notes?: string;
}

// Person folder name → entry.
export type VaultIndex = Record<string, VaultPersonEntry>;
