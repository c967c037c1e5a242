import { useEffect, useState } from 'react';
import { getAllCompanies, getCompanyMetadata } from '../commands';
import { logger } from '../foundation/logger';
import { sortOrganisations, type ReferralOrganisation } from './referral';

export interface ReferralOrganisations {
  organisations: ReferralOrganisation[];
  loading: boolean;
}

// The vault's organisations with their contact and professionals, referral organisations
// first, while a referral template is chosen. A newer listing replaces an older one.
export function useReferralOrganisations(active: boolean, vaultPath: string): ReferralOrganisations {
  const [organisations, setOrganisations] = useState<ReferralOrganisation[]>([]);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    setOrganisations([]);
    if (!active) {
      setLoading(false);
      return;
    }
    let live = true;
    const vp = vaultPath || null;
    setLoading(true);
    void (async () => {
      try {
        const list = sortOrganisations(await getAllCompanies({ vaultPath: vp }));
        const out: ReferralOrganisation[] = [];
        for (const org of list) {
          if (!live) return;
          try {
            const meta = await getCompanyMetadata({ companyName: org.name, vaultPath: vp });
            out.push({ name: org.name, contact: meta.contact ?? null, professionals: meta.professionals ?? [] });
          } catch {
            // An organisation whose record cannot be read is not offered.
          }
        }
        if (live) setOrganisations(out);
      } catch (e) {
        logger.error('Failed to fetch caregiver organisations:', e);
      } finally {
        if (live) setLoading(false);
      }
    })();
    return () => {
      live = false;
    };
  }, [active, vaultPath]);
  return { organisations, loading };
}
