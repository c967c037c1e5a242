// The name of a vault folder as the header shows it: its last non-empty path segment, or the
// whole path when there is none; "Default vault" without a path.
export function vaultDisplayName(vaultPath: string): string {
  if (vaultPath === '') return 'Default vault';
  const segments = vaultPath.split(/[/\\]/).filter((s) => s !== '');
  return segments.length > 0 ? segments[segments.length - 1] : vaultPath;
}
