import { useState } from 'react';
import { useCommandAnswer } from '../../hooks/useCommandAnswer';
import { Plus, Trash2 } from 'lucide-react';
import {
  ensureOrganizationExists,
  getAllCompanies,
  getCompanyMetadata,
  type CaregiverProfessional,
  type CompanyMetadata,
  type TreaterInput,
} from '../../commands';
import { Button, Combobox, IconButton } from '../../components';
import { logger } from '../../foundation/logger';
import { addProfessionalToOrganisation } from './treaters';

export interface TreatersEditorProps {
  treaters: TreaterInput[];
  onChange: (list: TreaterInput[]) => void;
  vaultPath: string;
}

const noOrganisations: CompanyMetadata[] = [];
const noProfessionals: CaregiverProfessional[] = [];

function sortOrganisations(list: CompanyMetadata[]): CompanyMetadata[] {
  return [...list].sort((a, b) => {
    const ra = a.organization_type === 'referral' ? 0 : 1;
    const rb = b.organization_type === 'referral' ? 0 : 1;
    return ra !== rb ? ra - rb : a.name.localeCompare(b.name);
  });
}

export function treaterLabel(t: TreaterInput): string {
  if (!t.professional_name) return t.organization;
  return `${t.professional_name}${t.care_type ? ` · ${t.care_type}` : ''} @ ${t.organization}`;
}

// The caregivers who treat a person: an organisation of the register, optionally with one of
// its professionals; a new organisation or professional is created on the way.
export function TreatersEditor({ treaters, onChange, vaultPath }: TreatersEditorProps) {
  const vp = vaultPath || null;
  const [orgName, setOrgName] = useState('');
  const [proName, setProName] = useState('');
  const [adding, setAdding] = useState(false);

  // The register's organisations, referral organisations first; none when it cannot be read.
  const orgList = useCommandAnswer(vaultPath, () =>
    getAllCompanies({ vaultPath: vp }).then(sortOrganisations, () => noOrganisations),
  );
  const orgs = orgList.value ?? null;

  const match = orgs?.find((o) => o.name === orgName.trim()) ?? null;
  const pros =
    useCommandAnswer(match ? `${match.name}\n${vaultPath}` : null, () =>
      getCompanyMetadata({ companyName: match?.name ?? '', vaultPath: vp }).then(
        (m) => m?.professionals ?? noProfessionals,
        () => noProfessionals,
      ),
    ).value ?? noProfessionals;

  const add = async () => {
    const organization = orgName.trim();
    if (!organization) return;
    setAdding(true);
    try {
      await ensureOrganizationExists({ name: organization, organizationType: 'referral', vaultPath: vp });
      // The list is read again as soon as the organisation exists.
      orgList.reload();
      const professional = proName.trim();
      const treater: TreaterInput = { organization };
      if (professional) {
        const meta = await getCompanyMetadata({ companyName: organization, vaultPath: vp });
        const existing = (meta?.professionals ?? []).find((p) => p.name.toLowerCase() === professional.toLowerCase());
        treater.professional_name = professional;
        if (existing) {
          treater.professional_id = existing.id;
          if (existing.title) treater.care_type = existing.title;
        } else {
          treater.professional_id = await addProfessionalToOrganisation(organization, professional, vp);
        }
      }
      onChange([...treaters, treater]);
      setOrgName('');
      setProName('');
    } catch (e) {
      logger.error('Failed to add treater:', e);
    } finally {
      setAdding(false);
    }
  };

  return (
    <div className="space-y-2">
      <ul className="space-y-1">
        {treaters.map((t, i) => (
          <li
            key={`${i}-${t.organization}-${t.professional_id ?? ''}`}
            className="flex items-center gap-2 rounded bg-slate-50 px-2 py-1 text-sm"
            data-testid="treater"
          >
            <span className="min-w-0 flex-1 truncate">{treaterLabel(t)}</span>
            <IconButton
              variant="plain"
              title="Remove linked professional"
              onClick={() => onChange(treaters.filter((_, j) => j !== i))}
              className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
            >
              <Trash2 className="h-3.5 w-3.5" />
            </IconButton>
          </li>
        ))}
      </ul>
      <div className="grid grid-cols-[1fr_1fr_auto] items-start gap-2">
        <div>
          <Combobox
            name="treater-organisation"
            value={orgName}
            options={(orgs ?? []).map((o) => o.name)}
            onChange={setOrgName}
            placeholder={orgs === null ? 'Loading…' : 'Caregiver organisation'}
            emptyMessage="No match — press Enter to add as a new caregiver."
          />
          {orgName.trim() && orgs !== null && !match && (
            <p className="mt-0.5 text-xs text-amber-700">New caregiver organisation — will be created.</p>
          )}
        </div>
        <Combobox
          name="treater-professional"
          value={proName}
          options={pros.map((p) => p.name).filter((n) => n !== '')}
          onChange={setProName}
          placeholder="Professional (optional)"
          emptyMessage="No match — press Enter to add as a new professional."
        />
        <Button
          size="sm"
          variant="secondary"
          disabled={!orgName.trim() || adding}
          onClick={() => void add()}
          title="Add linked professional"
          aria-label="Add linked professional"
        >
          <Plus className="h-4 w-4" />
        </Button>
      </div>
    </div>
  );
}
