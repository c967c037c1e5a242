import { getAllCompanies, getCompanyMetadata } from '../commands';
import { logger } from '../foundation/logger';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { sortOrganisations, type ReferralOrganisation } from './referral';

export interface ReferralOrganisations {
  organisations: ReferralOrganisation[];
  loading: boolean;
}

// The vault's organisations with their contact and professionals, referral organisations
// first, while a referral template is chosen. A newer listing replaces an older one.
export function useReferralOrganisations(active: boolean, vaultPath: string): ReferralOrganisations {
  const answer = useCommandAnswer(active ? vaultPath : null, async () => {
    const vp = vaultPath || null;
    const out: ReferralOrganisation[] = [];
    try {
      const list = sortOrganisations(await getAllCompanies({ vaultPath: vp }));
      for (const org of list) {
        try {
          const meta = await getCompanyMetadata({ companyName: org.name, vaultPath: vp });
          out.push({ name: org.name, contact: meta.contact ?? null, professionals: meta.professionals ?? [] });
        } catch {
          // An organisation whose record cannot be read is not offered.
        }
      }
      return out;
    } catch (e) {
      logger.error('Failed to fetch caregiver organisations:', e);
      return [];
    }
  });
  return { organisations: answer.value ?? [], loading: answer.loading };
}
