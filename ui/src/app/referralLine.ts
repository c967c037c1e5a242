import type { CaregiverProfessional } from '../commands';

// The referral as a to-do line: the reason, the organisation in bold, the professional after it.
export function referralLine(reason: string, organisation: string, professional: string): string {
  let line = `- [ ] ${reason}`;
  if (organisation !== '') {
    line += ` → **${organisation}**`;
    if (professional !== '') line += ` (${professional})`;
  }
  return line;
}

export function professionalLabel(p: CaregiverProfessional): string {
  return `${p.name}${p.title ? ` (${p.title})` : ''}${p.person_id ? ' — from vault' : ''}`;
}
