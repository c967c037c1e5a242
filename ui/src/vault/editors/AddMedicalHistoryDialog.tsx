import { EpisodeDocumentDialog, type EpisodeDocumentKind } from './EpisodeDocumentDialog';

export interface AddMedicalHistoryDialogProps {
  isOpen: boolean;
  onClose: () => void;
  patient: string;
  hostSpecialty: string;
  episode: string;
  vaultPath: string;
  onSaved?: () => void;
}

// Files the person's medical history in an episode.
export function AddMedicalHistoryDialog(p: AddMedicalHistoryDialogProps) {
  const kind: EpisodeDocumentKind = {
    title: 'Add History',
    intro: `Record the person's history (past illnesses, surgeries, medication). Type it, paste it, or attach a PDF to OCR. It is filed under ${p.hostSpecialty} in this episode.`,
    dateLabel: 'Date',
    authorLabel: 'Source',
    contentLabel: 'History content *',
    contentPlaceholder: 'Type or paste the history here, or attach a PDF above to OCR it.',
    saveLabel: 'Save History',
    failure: 'Failed to save history.',
    canSave: (v) => v.content.trim() !== '',
    report: (v) => ({
      title: `Medical history${v.author.trim() ? ` — ${v.author.trim()}` : ''}`,
      reportType: 'medical_history',
      authorName: v.author.trim() || null,
      displayFilename: 'Medical history',
    }),
  };
  return <EpisodeDocumentDialog {...p} kind={kind} />;
}
