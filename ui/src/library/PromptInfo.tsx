import type { Snippet } from '../foundation/types';
import { CopyChip } from './CopyChip';
import { InfoBox } from './InfoBox';
import type { PromptKey } from './libraryTypes';

export interface PromptInfoProps {
  promptKey: PromptKey;
  snippets: readonly Snippet[];
}

const systemPromptChips = [
  'person_name',
  'date_of_birth',
  'company_name',
  'first_sick_day_date',
  'person_details',
  'professional_input',
  'transcription',
  'Language',
];

// The information box under a prompt tab's editor.
export function PromptInfo({ promptKey, snippets }: PromptInfoProps) {
  switch (promptKey) {
    case 'systemPrompt':
      return (
        <InfoBox title="Available References">
          <p className="mb-2">You can reference person data fields and custom snippets in the system prompt.</p>
          <div className="flex flex-wrap gap-1">
            {systemPromptChips.map((c) => (
              <CopyChip key={c} text={`{{${c}}}`} />
            ))}
          </div>
          {snippets.length > 0 && (
            <>
              <h5 className="mb-1 mt-2 font-medium text-slate-800">Custom Snippets</h5>
              <div className="flex flex-wrap gap-1">
                {snippets.map((s) => (
                  <CopyChip key={s.id} text={`{{${s.name}}}`} />
                ))}
              </div>
            </>
          )}
        </InfoBox>
      );
    case 'dossierQaPrompt':
      return (
        <InfoBox title="How It Works">
          <p>
            This prompt is sent as the system message when you click "Ask Question" on any vault entity (company,
            person, sick leave, or report). The session reports are automatically collected and included as context
            alongside your question.
          </p>
        </InfoBox>
      );
    case 'summarySystemPrompt':
      return (
        <InfoBox title="How It Works">
          <p>
            This prompt is sent as the system message when you click "Summarize" in the session section. The summary is
            based only on the transcription — no person data or other context is sent.
          </p>
        </InfoBox>
      );
    case 'summaryUserPrompt':
      return (
        <InfoBox title="Available Placeholder">
          <div className="mb-2">
            <CopyChip text="{{transcription}}" />
          </div>
          <p>
            Replaced with the current transcription text. If you remove it, the transcription is appended at the end
            automatically so the summary always has something to work with.
          </p>
        </InfoBox>
      );
  }
}
