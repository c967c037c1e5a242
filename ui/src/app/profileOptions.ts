export interface ProfileLike {
  id: string;
  name: string;
}

// The profile selector's labels: while the active profile has no key, every other profile is
// marked " (no key)".
export function profileOptionLabels(
  profiles: ProfileLike[],
  activeId: string,
  activeHasKey: boolean,
): { id: string; label: string }[] {
  return profiles.map((p) => ({
    id: p.id,
    label: !activeHasKey && p.id !== activeId ? `${p.name} (no key)` : p.name,
  }));
}
