import { Plus } from 'lucide-react';
import type { CompanyLink, CompanyMetadata } from '../../commands';
import { Button } from '../../components';
import { CompanyLinkRow } from './CompanyLinkRow';
import { inputClass } from './Field';
import { sameCompanyName } from '../names';

export interface CompanyLinksEditorProps {
  links: CompanyLink[];
  onChange: (links: CompanyLink[]) => void;
  organisations: CompanyMetadata[];
  onCreateOrganisation?: () => void;
}

// The organisations a person is linked to, and the means to add one.
export function CompanyLinksEditor({ links, onChange, organisations, onCreateOrganisation }: CompanyLinksEditorProps) {
  const unlinked = organisations.filter((o) => !links.some((l) => sameCompanyName(l.name, o.name)));
  const add = (name: string) => {
    if (!name || links.some((l) => sameCompanyName(l.name, name))) return;
    onChange([...links, { name, active: true, relationship: 'employed' }]);
  };
  return (
    <div className="space-y-2">
      <ul className="space-y-2">
        {links.map((l, i) => (
          <CompanyLinkRow
            key={`${i}-${l.name}`}
            link={l}
            company={organisations.find((o) => o.name === l.name)}
            onChange={(next) => onChange(links.map((x, j) => (j === i ? next : x)))}
            onRemove={() => onChange(links.filter((x) => x.name !== l.name))}
          />
        ))}
      </ul>
      <div className="flex gap-2">
        <select aria-label="— Add organisation —" className={inputClass} value="" onChange={(e) => add(e.target.value)}>
          <option value="">— Add organisation —</option>
          {unlinked.map((o) => (
            <option key={o.name} value={o.name}>
              {`${o.name} (${o.organization_type ?? 'client'})`}
            </option>
          ))}
        </select>
        {onCreateOrganisation && (
          <Button size="sm" variant="secondary" onClick={onCreateOrganisation} className="shrink-0">
            <Plus className="mr-1 inline h-3.5 w-3.5" />
            Create new organisation
          </Button>
        )}
      </div>
    </div>
  );
}
