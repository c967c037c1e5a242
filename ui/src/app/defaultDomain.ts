import type { SpecialtyDefinition } from '../foundation/types';

const fallback = 'Occupational Medicine';

// The domain reports, episodes and jobs default to: the one marked primary, else "Occupational
// Medicine", else the first with episodes.
export function primarySpecialtyOf(specialties: readonly SpecialtyDefinition[]): string {
  return (
    specialties.find((s) => s.isPrimary)?.name ??
    specialties.find((s) => s.name === fallback)?.name ??
    specialties.find((s) => s.hasEpisodes)?.name ??
    fallback
  );
}

// The library's system prompt and the domain's own, joined by a blank line.
export function combinedSystemPrompt(
  systemPrompt: string,
  specialties: readonly SpecialtyDefinition[],
  specialty: string,
): string {
  const own = specialties.find((s) => s.name === specialty)?.systemPrompt?.trim() ?? '';
  return [systemPrompt.trim(), own].filter((p) => p !== '').join('\n\n');
}
