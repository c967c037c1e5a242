// The vault path as the commands take it: an empty path means the default vault.
export function vaultPathArg(path: string | null | undefined): string | null {
  return path ? path : null;
}
