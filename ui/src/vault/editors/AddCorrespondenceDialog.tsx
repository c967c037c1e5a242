import type { SpecialtyDefinition } from '../../commands';
import { EpisodeDocumentDialog, type EpisodeDocumentKind } from './EpisodeDocumentDialog';

export interface AddCorrespondenceDialogProps {
  isOpen: boolean;
  onClose: () => void;
  patient: string;
  hostSpecialty: string;
  episode: string;
  vaultPath: string;
  specialties: SpecialtyDefinition[];
  onSaved?: () => void;
}

export function correspondenceTitle(domain: string, author: string): string {
  const a = author.trim();
  return `Clinical correspondence — ${domain.trim()}${a ? ` (${a})` : ''}`;
}

// Files a colleague's letter in an episode, tagged with the author's domain.
export function AddCorrespondenceDialog(p: AddCorrespondenceDialogProps) {
  const kind: EpisodeDocumentKind = {
    title: 'Add Clinical Correspondence',
    intro: `Attach a colleague's reply (e.g. a psychologist's summary, a physiotherapist's note) to this episode. It is filed under ${p.hostSpecialty} but tagged with the author's domain so it surfaces from both sides.`,
    dateLabel: 'Letter date',
    metaField: {
      label: 'Author domain *',
      options: p.specialties.map((s) => s.name).filter((n) => n !== p.hostSpecialty),
    },
    authorLabel: 'Author name',
    contentLabel: 'Letter content *',
    contentPlaceholder: "Paste the colleague's letter here, or type a summary of what they reported.",
    saveLabel: 'Save Letter',
    failure: 'Failed to save clinical correspondence.',
    canSave: (v) => v.meta !== '' && v.content.trim() !== '',
    report: (v) => ({
      title: correspondenceTitle(v.meta, v.author),
      reportType: 'clinical_correspondence',
      authorSpecialty: v.meta.trim(),
      authorName: v.author.trim() || null,
    }),
  };
  return <EpisodeDocumentDialog {...p} kind={kind} />;
}
