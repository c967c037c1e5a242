// Whether an index has no entry. Indexes are finished objects, never changed once made, and the
// sidebar asks on every render: the script engine finds a first key of an object by listing all
// of its keys, thousands in a large vault, so the answer is kept per index.
const known = new WeakMap<object, boolean>();

export function hasNoEntries(index: object): boolean {
  let empty = known.get(index);
  if (empty === undefined) {
    empty = true;
    for (const key in index)
      if (Object.hasOwn(index, key)) {
        empty = false;
        break;
      }
    known.set(index, empty);
  }
  return empty;
}
