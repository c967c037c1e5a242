import type { ConsultationFormData } from '../foundation/types';
import { ClearFormButton } from './ClearFormButton';
import { ContextNotesBox } from './ContextNotesBox';
import { GenerationFooter, type GenerationFooterProps } from './GenerationFooter';
import { PromptSourceSection, type PromptSourceSectionProps } from './PromptSourceSection';
import { useContextNotes, type PersonNoteSource } from './useContextNotes';

export const reportLanguages = ['Dutch', 'English', 'French', 'German'] as const;

export interface GenerationControlsProps extends PromptSourceSectionProps, GenerationFooterProps {
  formData: ConsultationFormData;
  setFormData: (update: (prev: ConsultationFormData) => ConsultationFormData) => void;
  vaultPath: string;
  // The vault's persons as the form loaded them; the doctor and supervisor notes come from here.
  persons: PersonNoteSource[];
  onClear: () => void;
}

// The consultation form's actions column: the prompt source, the report language, the context
// notes, clearing the form, and the generation footer.
export function GenerationControls(props: GenerationControlsProps) {
  const { formData, setFormData, vaultPath, persons, onClear } = props;
  const notes = useContextNotes(formData, setFormData, vaultPath, persons);

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="generation-controls">
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto p-3">
        <PromptSourceSection {...props} />
        <label className="flex flex-col gap-1">
          <span className="text-[11px] font-semibold uppercase tracking-wide text-slate-500">Language</span>
          <select
            value={formData.Language}
            onChange={(e) => {
              const Language = e.target.value;
              setFormData((prev) => ({ ...prev, Language }));
            }}
            className="rounded-md border border-slate-300 bg-white px-2 py-1.5 text-sm text-slate-800 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
          >
            {reportLanguages.map((l) => (
              <option key={l} value={l}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <ContextNotesBox {...notes} />
        <ClearFormButton onClear={onClear} />
      </div>
      <GenerationFooter {...props} />
    </div>
  );
}
