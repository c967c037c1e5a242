import { Plus } from 'lucide-react';
import { Button } from '../components/Button';
import { InputTemplateRow } from './InputTemplateRow';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';

export interface InputTemplatesTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
}

const sections = [
  { field: 'patient_details', title: 'Details' },
  { field: 'doctor_input', title: 'Doctor Input' },
];

// "Input Templates": the heading structures that pre-fill the form's fields.
export function InputTemplatesTab({ library, actions }: InputTemplatesTabProps) {
  return (
    <div className="flex flex-col gap-4">
      <p className="text-xs text-slate-600">
        Input templates define the heading structure for form fields. The default template (starred) is used when
        starting a new session.
      </p>
      {sections.map(({ field, title }) => {
        const list = library.inputTemplates.filter((t) => t.field === field);
        return (
          <section key={field} aria-label={title} className="flex flex-col gap-2">
            <div className="flex items-center gap-2">
              <h3 className="flex-1 text-sm font-semibold text-slate-900">{title}</h3>
              <Button size="sm" onClick={() => actions.addInputTemplate(field)}>
                <Plus aria-hidden="true" className="h-3.5 w-3.5" />
                Add
              </Button>
            </div>
            {list.length === 0 && (
              <p className="text-xs text-slate-500">No templates yet. Click "Add" to create one.</p>
            )}
            {list.map((t) => (
              <InputTemplateRow
                key={t.id}
                template={t}
                onSetDefault={() => actions.setDefaultInputTemplate(t.id)}
                onUpdate={(fields) => actions.updateInputTemplate(t.id, fields)}
                onDelete={() => actions.deleteInputTemplate(t.id)}
              />
            ))}
          </section>
        );
      })}
    </div>
  );
}
