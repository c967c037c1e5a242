import type { VaultIndex } from '../commands';
import { specialtyKey } from './vaultSearch';

// Which tree nodes are open, as the sidebar asks it: one key at a time, and how many are. Two
// key sets with the same `token` answer alike for the nodes of the same (filtered) person entry.
export interface KeySet {
  has(key: string): boolean;
  readonly size: number;
  readonly token?: object;
  // Whether any key is open, answered without counting them all when the set can.
  any?(): boolean;
  // For domain keys: whether the domain of the person is open, answered without making its key.
  hasDomain?(person: string, domain: string): boolean;
}

export function anyOpen(keys: KeySet): boolean {
  return keys.any ? keys.any() : keys.size > 0;
}

// One token per pair of the user's open nodes and toggled nodes: the search rule is the same
// for every keystroke until the user toggles something.
const tokens = new WeakMap<ReadonlySet<string>, WeakMap<ReadonlySet<string>, object>>();

function tokenFor(base: ReadonlySet<string>, flipped: ReadonlySet<string>): object {
  let byFlipped = tokens.get(base);
  if (!byFlipped) {
    byFlipped = new WeakMap();
    tokens.set(base, byFlipped);
  }
  let token = byFlipped.get(flipped);
  if (!token) {
    token = {};
    byFlipped.set(flipped, token);
  }
  return token;
}

// The open nodes while a search is active: every node the search found is open, on top of those
// the user had opened, except the ones the user toggled since the last keystroke (a toggle flips
// the node's state). Nothing is copied per node; `size` is counted only when asked.
class SearchOpened implements KeySet {
  private counted: number | null = null;
  readonly token: object;
  // Whether the found nodes are exactly the open ones (the user opened and toggled none).
  protected readonly onlyFound: boolean;

  constructor(
    private readonly base: ReadonlySet<string>,
    private readonly found: (key: string) => boolean,
    private readonly foundKeys: () => Iterable<string>,
    private readonly flipped: ReadonlySet<string>,
    // Whether anything was found, answered without listing every found key.
    private readonly anyFound: () => boolean,
  ) {
    this.token = tokenFor(base, flipped);
    this.onlyFound = base.size === 0 && flipped.size === 0;
  }

  has(key: string): boolean {
    if (this.onlyFound) return this.found(key);
    return (this.found(key) || this.base.has(key)) !== this.flipped.has(key);
  }

  any(): boolean {
    if (this.counted !== null) return this.counted > 0;
    if (this.onlyFound) return this.anyFound();
    for (const k of this.base) if (this.has(k)) return true;
    for (const k of this.foundKeys()) if (this.has(k)) return true;
    return false;
  }

  get size(): number {
    if (this.counted === null) {
      const keys = new Set(this.base);
      for (const k of this.foundKeys()) keys.add(k);
      for (const k of this.flipped) {
        if (this.has(k)) keys.add(k);
        else keys.delete(k);
      }
      this.counted = keys.size;
    }
    return this.counted;
  }
}

const own = Object.prototype.hasOwnProperty;

function hasAnyKey(found: VaultIndex): boolean {
  for (const k in found) if (own.call(found, k)) return true;
  return false;
}

export function personsOpenedBySearch(
  found: VaultIndex,
  base: ReadonlySet<string>,
  flipped: ReadonlySet<string>,
): KeySet {
  return new SearchOpened(
    base,
    (key) => own.call(found, key),
    () => Object.keys(found),
    flipped,
    () => hasAnyKey(found),
  );
}

function domainFound(found: VaultIndex, person: string, domain: string): boolean {
  const specialties = own.call(found, person) ? found[person].specialties : undefined;
  return specialties !== undefined && own.call(specialties, domain);
}

class DomainsOpened extends SearchOpened {
  constructor(
    private readonly inFound: VaultIndex,
    base: ReadonlySet<string>,
    flipped: ReadonlySet<string>,
  ) {
    const isFound = (key: string) => {
      const cut = key.indexOf('/');
      return cut >= 0 && domainFound(inFound, key.slice(0, cut), key.slice(cut + 1));
    };
    function* keys() {
      for (const [person, entry] of Object.entries(inFound)) {
        for (const domain of Object.keys(entry.specialties ?? {})) yield specialtyKey(person, domain);
      }
    }
    const anyDomain = () => {
      for (const person in inFound) {
        if (!own.call(inFound, person)) continue;
        for (const _ in inFound[person].specialties ?? {}) return true;
      }
      return false;
    };
    super(base, isFound, keys, flipped, anyDomain);
  }

  hasDomain(person: string, domain: string): boolean {
    return this.onlyFound ? domainFound(this.inFound, person, domain) : this.has(specialtyKey(person, domain));
  }
}

// Domain keys are made by specialtyKey, "<person>/<domain>"; no person folder name holds a slash.
export function specialtiesOpenedBySearch(
  found: VaultIndex,
  base: ReadonlySet<string>,
  flipped: ReadonlySet<string>,
): KeySet {
  return new DomainsOpened(found, base, flipped);
}
