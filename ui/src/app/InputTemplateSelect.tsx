import { useMemo } from 'react';
import { SearchableSelect } from '../components';
import type { InputTemplate } from '../foundation/types';

export interface InputTemplateSelectProps {
  inputTemplates: InputTemplate[];
  field: 'patient_details' | 'doctor_input';
  onAppend: (content: string) => void;
}

// "Add template...": starter texts of one form field, the default one starred.
export function InputTemplateSelect({ inputTemplates, field, onAppend }: InputTemplateSelectProps) {
  const forField = useMemo(() => inputTemplates.filter((t) => t.field === field), [inputTemplates, field]);
  const options = useMemo(
    () => forField.map((t) => ({ value: t.id, label: t.isDefault ? `★ ${t.name}` : t.name })),
    [forField],
  );
  return (
    <SearchableSelect
      className="w-40"
      options={options}
      value=""
      placeholder="Add template..."
      resetAfterSelect
      ariaLabel="Add template"
      onChange={(id) => {
        const chosen = forField.find((t) => t.id === id);
        if (chosen) onAppend(chosen.content);
      }}
    />
  );
}
