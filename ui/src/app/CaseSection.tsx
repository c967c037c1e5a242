import { useMemo, useState } from 'react';
import { Building2, ChevronDown, ChevronRight, UserPlus } from 'lucide-react';
import { FrontmatterEditor, SearchableSelect } from './sharedComponents';
import { editionConfig } from '../foundation/edition';
import type { ConsultationFormData } from '../foundation/types';
import { applyCaseDetails, caseDetailsSchema, caseDetailsValues } from './caseDetails';
import { personOptions, type PersonChoice } from './personOptions';

export interface CaseSectionProps {
  formData: ConsultationFormData;
  setFormData: (update: (prev: ConsultationFormData) => ConsultationFormData) => void;
  privateMode: boolean;
  persons: PersonChoice[];
  existingCompanies: string[];
  onSelectExistingPerson?: (folder: string) => void;
  onOpenNewPerson: () => void;
  onOpenNewCompany: () => void;
}

const smallButton =
  'inline-flex shrink-0 items-center gap-1 rounded-md border border-slate-300 bg-white px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50';

// The person and the case: a picker of the vault's persons, new person and company buttons, and
// the case details as front matter over free notes.
export function CaseSection({
  formData,
  setFormData,
  privateMode,
  persons,
  existingCompanies,
  onSelectExistingPerson,
  onOpenNewPerson,
  onOpenNewCompany,
}: CaseSectionProps) {
  const [open, setOpen] = useState(true);
  const schema = useMemo(() => caseDetailsSchema(privateMode, editionConfig.features.sickLeaveTracking), [privateMode]);
  const values = useMemo(() => caseDetailsValues(formData, privateMode), [formData, privateMode]);
  const completions = useMemo(
    () => (privateMode ? undefined : { company: existingCompanies }),
    [privateMode, existingCompanies],
  );
  const options = useMemo(() => personOptions(persons), [persons]);

  return (
    <section
      className="rounded-md border border-slate-200 bg-white"
      aria-label={privateMode ? 'Private Session' : 'Case Details'}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-1.5 px-3 py-2 text-left text-sm font-semibold text-slate-800 hover:bg-slate-50"
      >
        {open ? (
          <ChevronDown className="h-4 w-4 text-slate-400" />
        ) : (
          <ChevronRight className="h-4 w-4 text-slate-400" />
        )}
        {privateMode ? 'Private Session' : 'Case Details'}
      </button>
      {open && (
        <div className="flex flex-col gap-2 border-t border-slate-100 p-3">
          {!privateMode && (
            <div className="flex items-center gap-1.5">
              {onSelectExistingPerson && persons.length > 0 && (
                <SearchableSelect
                  className="min-w-0 flex-1"
                  options={options}
                  value=""
                  onChange={(folder) => folder && onSelectExistingPerson(folder)}
                  placeholder="Select an existing person…"
                  resetAfterSelect
                  ariaLabel="Select an existing person"
                />
              )}
              <button type="button" className={smallButton} title="Add new person" onClick={onOpenNewPerson}>
                <UserPlus className="h-3.5 w-3.5" /> Person
              </button>
              <button type="button" className={smallButton} title="Add new company" onClick={onOpenNewCompany}>
                <Building2 className="h-3.5 w-3.5" /> Company
              </button>
            </div>
          )}
          <FrontmatterEditor
            // A fresh editor for each mode: its text is rebuilt from the values.
            key={privateMode ? 'private' : 'normal'}
            schema={schema}
            values={values}
            body={formData.case_details}
            ariaLabel="Case details"
            onChange={(next, body) => setFormData((prev) => applyCaseDetails(prev, next, body, privateMode))}
            valueCompletions={completions}
            height={privateMode ? '170px' : '300px'}
            placeholder="Case notes…"
          />
          {!privateMode && formData.patient_name !== '' && (
            <p className="text-xs text-slate-500" data-testid="case-person">
              Person: <span className="font-medium text-slate-700">{formData.patient_name}</span>
            </p>
          )}
        </div>
      )}
    </section>
  );
}
