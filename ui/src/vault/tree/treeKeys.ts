// Keys of the expanded sidebar nodes. A domain's key is the vault index hook's own (the hook
// opens domains while a search is active). Episode and case keys start with their node kind and
// join their parts by a character that never occurs in a folder name or a case id, so two
// different nodes never share a key and none equals a person key (the bare folder name).
export { specialtyKey } from '../../foundation/vaultSearch';

const SEP = '\u0000';

export function episodeKey(person: string, specialty: string, episode: string): string {
  return ['E', person, specialty, episode].join(SEP);
}

// The person, domain and episode of an episode key; null for any other key.
export function parseEpisodeKey(key: string): [string, string, string] | null {
  const parts = key.split(SEP);
  return parts.length === 4 && parts[0] === 'E' ? [parts[1], parts[2], parts[3]] : null;
}

export function caseKey(person: string, caseId: string): string {
  return ['C', person, caseId].join(SEP);
}
