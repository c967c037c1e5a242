import { SearchableSelect } from '../components/SearchableSelect';
import { FieldBlock } from './FieldBlock';
import { SettingsSection } from './SettingsSection';
import { RangeSlider } from './RangeSlider';

export interface TranscriptionValues {
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
}

export interface TranscriptionSectionProps {
  values: TranscriptionValues;
  // Groq is offered only while it is the current choice of the saved settings.
  offerGroq: boolean;
  onChange: (values: Partial<TranscriptionValues>) => void;
}

const whisperModels = [
  { value: 'whisper-large-v3', label: 'Whisper Large v3' },
  { value: 'whisper-large-v3-turbo', label: 'Whisper Large v3 Turbo' },
  { value: 'distil-whisper-large-v3-en', label: 'Distil Whisper Large v3 (EN)' },
];

const cloudEngines = [
  { value: 'transcribing', label: 'Whisper — single speaker' },
  { value: 'transcribing_diarization', label: 'Voxtral — speaker labels (recommended)' },
  { value: 'transcribing_dia2', label: 'Scribe — speaker labels' },
];

// "Transcription": provider, engine or model, and the largest audio chunk.
export function TranscriptionSection({ values, offerGroq, onChange }: TranscriptionSectionProps) {
  const providers = [
    { value: 'mavrel-cloud', label: 'Mavrel Cloud' },
    ...(offerGroq ? [{ value: 'groq', label: 'Groq (Whisper)' }] : []),
    { value: 'openai', label: 'OpenAI (Coming Soon)', disabled: true },
  ];
  return (
    <SettingsSection title="Transcription">
      <div className="flex flex-col gap-3">
        <FieldBlock label="Provider">
          <SearchableSelect
            ariaLabel="Transcription provider"
            value={values.transcriptionProvider}
            options={providers}
            onChange={(p) => {
              if (p === 'mavrel-cloud')
                onChange({ transcriptionProvider: p, transcriptionModel: 'transcribing_diarization' });
              else if (p === 'groq')
                onChange({ transcriptionProvider: p, transcriptionModel: 'whisper-large-v3-turbo' });
            }}
          />
        </FieldBlock>
        {values.transcriptionProvider === 'groq' && (
          <FieldBlock label="Whisper Model">
            <SearchableSelect
              ariaLabel="Whisper Model"
              value={values.transcriptionModel}
              options={whisperModels}
              onChange={(m) => onChange({ transcriptionModel: m })}
            />
          </FieldBlock>
        )}
        <FieldBlock label="Max Chunk Size">
          <RangeSlider
            label="Max Chunk Size"
            min={1}
            max={25}
            step={1}
            value={values.transcriptionMaxFileSize}
            onChange={(transcriptionMaxFileSize) => onChange({ transcriptionMaxFileSize })}
            valueText={`${values.transcriptionMaxFileSize}MB`}
            valueClassName="w-14"
          />
        </FieldBlock>
        {values.transcriptionProvider === 'mavrel-cloud' && (
          <FieldBlock
            label="Transcription Engine"
            note="Voxtral and Scribe identify who said what — best for sessions with person dialogue. Whisper is single-speaker and a bit cheaper."
          >
            <SearchableSelect
              ariaLabel="Transcription Engine"
              value={values.transcriptionModel}
              options={cloudEngines}
              onChange={(m) => onChange({ transcriptionModel: m })}
            />
          </FieldBlock>
        )}
      </div>
    </SettingsSection>
  );
}
