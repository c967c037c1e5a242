// The types of the boundary that the record framework does not describe, declared by hand:
// plain JSON, and the records the back end reads with a reader of their own (medications,
// specialties). The command map takes these by name.

// Any JSON value.
export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

export type JsonObject = { [key: string]: JsonValue };

export interface SpecialtyDefinition {
  name: string;
  icon: string;
  hasEpisodes: boolean;
  alwaysCreate: boolean;
  systemPrompt?: string | null;
  isPrimary?: boolean;
}

export interface Medication {
  id: string;
  name: string;
  dose?: string;
  purpose?: string;
  note?: string;
}
