import { useState } from 'react';
import type { Extension } from '@codemirror/state';
import { AlertTriangle, Save } from 'lucide-react';
import { AudioDropZone, MarkdownEditor, OcrButton, RecorderPanel } from './sharedComponents';
import type { ConsultationFormData } from '../foundation/types';
import { recordingOwnerLabel, speakerLabelsOn } from './sessionLabels';
import type { SaveState } from './types';
import { TranscriptionSummaryButton } from './TranscriptionSummaryButton';

export interface TranscriptionConfig {
  provider: string;
  model: string;
  apiKey: string;
  maxFileSizeMb: number;
  endpoint: string;
}

export interface RecordingState {
  hasRecording: boolean;
  isRecording: boolean;
  isTranscribing: boolean;
}

export interface SessionSectionProps {
  formData: ConsultationFormData;
  setFormData: (update: (prev: ConsultationFormData) => ConsultationFormData) => void;
  privateMode: boolean;
  transcriptionConfig: TranscriptionConfig;
  hasTranscriptionApiKey: boolean;
  onOpenTranscriptionSettings: () => void;
  onAppendTranscription: (text: string) => void;
  onTranscribeDroppedFile: (path: string) => void;
  isTranscribingDroppedFile: boolean;
  onAudioFileAvailable: (path: string) => void;
  hasSaveableRecording: boolean;
  onSaveRecording: (path?: string) => Promise<boolean> | void;
  recordingSaveState: SaveState;
  onRecordingDiscarded: () => void;
  clearRecordingRequest: number;
  makeSelectionExt: (editorId: string) => Extension;
  summarySystemPrompt: string;
  summaryUserPrompt: string;
}

// The session: recorder, document recognition and the session text, with audio files dropped on
// it transcribed into the text.
export function SessionSection(props: SessionSectionProps) {
  const { formData, setFormData, transcriptionConfig } = props;
  const [error, setError] = useState<string | null>(null);
  const [recordingState, setRecordingState] = useState<RecordingState>({
    hasRecording: false,
    isRecording: false,
    isTranscribing: false,
  });
  const [transcribeRequest, setTranscribeRequest] = useState(0);
  const speakerLabels = speakerLabelsOn(transcriptionConfig.provider, transcriptionConfig.model);

  const saveLabel =
    props.recordingSaveState === 'saving'
      ? 'Saving…'
      : props.recordingSaveState === 'saved'
        ? 'Saved!'
        : 'Save Recording';

  return (
    <AudioDropZone
      onFileDrop={props.onTranscribeDroppedFile}
      isProcessing={props.isTranscribingDroppedFile}
      disabled={!props.hasTranscriptionApiKey}
    >
      <section className="flex flex-col gap-2 rounded-md border border-slate-200 bg-white p-3" aria-label="Session">
        <div className="flex items-center gap-2">
          <h3 className="text-sm font-semibold text-slate-800">Session</h3>
          <button
            type="button"
            title="Change in Transcription settings"
            onClick={props.onOpenTranscriptionSettings}
            className="text-[11px] text-slate-500 underline-offset-2 hover:text-blue-700 hover:underline"
          >
            Speaker labels: {speakerLabels ? 'on' : 'off'}
          </button>
        </div>
        <div className="flex flex-wrap items-center gap-1.5">
          <RecorderPanel
            transcriptionConfig={transcriptionConfig}
            hasTranscriptionApiKey={props.hasTranscriptionApiKey}
            show={{ meeting: true }}
            onAppendText={props.onAppendTranscription}
            onAudioFileAvailable={props.onAudioFileAvailable}
            onError={(message: string) => setError(message)}
            recordingOwnerLabel={recordingOwnerLabel(formData, props.privateMode)}
            onRecordingStateChange={setRecordingState}
            transcribeRequest={transcribeRequest}
            onSaveRecordingToVault={async (path?: string) => (await props.onSaveRecording(path)) === true}
            onRecordingDiscarded={props.onRecordingDiscarded}
            clearRequest={props.clearRecordingRequest}
          />
          <OcrButton
            compact
            onError={(message: string) => setError(message)}
            onOcred={(doc: { markdown: string }) => props.onAppendTranscription(doc.markdown)}
          />
          <TranscriptionSummaryButton
            transcription={formData.transcription}
            summarySystemPrompt={props.summarySystemPrompt}
            summaryUserPrompt={props.summaryUserPrompt}
            personName={formData.patient_name}
            companyName={formData.company_name}
            hasRecording={recordingState.hasRecording}
            isRecording={recordingState.isRecording}
            isTranscribing={recordingState.isTranscribing}
            canTranscribe={props.hasTranscriptionApiKey}
            onRequestTranscription={() => setTranscribeRequest((n) => n + 1)}
            onReplaceTranscription={(transcription: string) => setFormData((prev) => ({ ...prev, transcription }))}
          />
          {props.hasSaveableRecording && (
            <button
              type="button"
              title="Save recording to vault"
              disabled={props.recordingSaveState === 'saving'}
              onClick={() => void props.onSaveRecording()}
              className="inline-flex items-center gap-1 rounded-md border border-emerald-300 bg-emerald-50 px-2 py-1 text-xs font-medium text-emerald-800 hover:bg-emerald-100 disabled:opacity-60"
            >
              <Save className="h-3.5 w-3.5" />
              {saveLabel}
            </button>
          )}
        </div>
        {error !== null && (
          <div
            className="flex items-start gap-2 rounded-md border border-red-200 bg-red-50 px-2 py-1.5 text-xs text-red-800"
            role="alert"
          >
            <AlertTriangle className="mt-0.5 h-3.5 w-3.5 shrink-0" />
            <span className="flex-1">{error}</span>
            <button type="button" onClick={() => setError(null)} className="font-medium hover:underline">
              Dismiss
            </button>
          </div>
        )}
        <MarkdownEditor
          value={formData.transcription}
          ariaLabel="Transcription"
          onChange={(transcription: string) => setFormData((prev) => ({ ...prev, transcription }))}
          height="250px"
          placeholder="Transcribed audio or consultation notes..."
          showOutline
          showBackToTop
          extraExtensions={[props.makeSelectionExt('transcription')]}
        />
      </section>
    </AudioDropZone>
  );
}
