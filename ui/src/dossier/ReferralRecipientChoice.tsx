import { SearchableSelect } from '../components';
import { professionalLabel, professionalValue, type ReferralOrganisation } from './referral';

export interface ReferralRecipientChoiceProps {
  organisations: ReferralOrganisation[];
  loading: boolean;
  disabled: boolean;
  orgName: string;
  professionalId: string;
  onOrg: (name: string) => void;
  onProfessional: (id: string) => void;
}

// The organisation and professional a referral letter is meant for.
export function ReferralRecipientChoice(props: ReferralRecipientChoiceProps) {
  const org = props.organisations.find((o) => o.name === props.orgName);
  return (
    <div className="flex flex-wrap gap-2">
      <SearchableSelect
        className="min-w-[14rem] flex-1"
        ariaLabel="Organisation"
        options={props.organisations.map((o) => ({ value: o.name, label: o.name }))}
        value={props.orgName}
        onChange={props.onOrg}
        disabled={props.disabled}
        sortOptions={false}
        placeholder={props.loading ? 'Loading organisations…' : 'Select organisation (optional)'}
      />
      {org && org.professionals.length > 0 && (
        <SearchableSelect
          className="min-w-[14rem] flex-1"
          ariaLabel="Professional"
          options={org.professionals.map((p, i) => ({ value: professionalValue(p, i), label: professionalLabel(p) }))}
          value={props.professionalId}
          onChange={props.onProfessional}
          disabled={props.disabled}
          placeholder="Select professional (optional)"
        />
      )}
    </div>
  );
}
