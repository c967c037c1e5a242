import { useState, type ReactNode } from 'react';
import { useResetOn } from '../../hooks/useResetOn';
import { saveReport, uploadEpisodeAttachment } from '../../commands';
import { Button, MarkdownEditor, ModalDialog, OcrButton } from '../../components';
import { errorText } from '../../foundation/errors';
import { localDateKey } from '../../foundation/calendarDates';
import type { OcrResult } from '../../hooks/usePdfOcr';
import { Field, inputClass } from './Field';

export interface EpisodeDocumentValues {
  date: string;
  meta: string;
  author: string;
  content: string;
}

export interface EpisodeDocumentKind {
  title: string;
  intro: string;
  dateLabel: string;
  // The select of the author's domain (letters only).
  metaField?: { label: string; options: string[] };
  authorLabel: string;
  contentLabel: string;
  contentPlaceholder: string;
  saveLabel: string;
  failure: string;
  canSave: (v: EpisodeDocumentValues) => boolean;
  // The report's fields besides the common ones.
  report: (v: EpisodeDocumentValues) => {
    title: string;
    reportType: string;
    authorSpecialty?: string | null;
    authorName: string | null;
    displayFilename?: string | null;
  };
}

export interface EpisodeDocumentDialogProps {
  isOpen: boolean;
  onClose: () => void;
  patient: string;
  hostSpecialty: string;
  episode: string;
  vaultPath: string;
  onSaved?: () => void;
  kind: EpisodeDocumentKind;
  children?: ReactNode;
}

// Files a text (typed, pasted or recognised from a PDF) as a report of an episode, with the PDF
// as an attachment. The model that recognised the text is recorded only while the text is
// still exactly what it gave.
export function EpisodeDocumentDialog({
  isOpen,
  onClose,
  patient,
  hostSpecialty,
  episode,
  vaultPath,
  onSaved,
  kind,
}: EpisodeDocumentDialogProps) {
  const vp = vaultPath || null;
  const [values, setValues] = useState<EpisodeDocumentValues>({ date: '', meta: '', author: '', content: '' });
  const [ocr, setOcr] = useState<OcrResult | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  useResetOn(isOpen, (opened) => {
    if (!opened) return;
    setValues({ date: localDateKey(new Date()), meta: '', author: '', content: '' });
    setOcr(null);
    setError('');
  });

  const set = (patch: Partial<EpisodeDocumentValues>) => setValues((v) => ({ ...v, ...patch }));
  const provenance = ocr && values.content === ocr.markdown ? ocr.modelProfile : null;

  const save = async () => {
    setSaving(true);
    setError('');
    try {
      let attachment: string | null = null;
      if (ocr) {
        attachment = await uploadEpisodeAttachment({
          patient,
          specialty: hostSpecialty,
          episode,
          sourcePath: ocr.filePath,
          vaultPath: vp,
        });
      }
      const r = kind.report(values);
      await saveReport({
        title: r.title,
        content: values.content,
        reportType: r.reportType,
        patientName: patient,
        episodeName: episode,
        specialty: hostSpecialty,
        reportDate: values.date,
        authorSpecialty: r.authorSpecialty ?? null,
        authorName: r.authorName,
        attachmentFilename: attachment,
        displayFilename: r.displayFilename ?? null,
        module: provenance ? 'core' : null,
        modelProfile: provenance,
        vaultPath: vp,
      });
      onSaved?.();
      onClose();
    } catch (e) {
      setError(errorText(e) || kind.failure);
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalDialog
      isOpen={isOpen}
      title={kind.title}
      onClose={onClose}
      className="max-w-2xl"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving || !kind.canSave(values)} onClick={() => void save()}>
            {kind.saveLabel}
          </Button>
        </>
      }
    >
      <div className="space-y-3">
        <p className="text-sm text-slate-600">{kind.intro}</p>
        <div className="flex items-center gap-2">
          <OcrButton
            onOcred={(r) => {
              setOcr(r);
              set({ content: r.markdown });
            }}
            onError={setError}
          />
          {ocr && <span className="text-xs text-slate-500">{`Original attached: ${ocr.fileName}`}</span>}
        </div>
        {error && <p className="text-sm text-red-600">{error}</p>}
        <div className="grid grid-cols-3 gap-2">
          <Field label={kind.dateLabel}>
            {(id) => (
              <input
                id={id}
                type="date"
                className={inputClass}
                value={values.date}
                onChange={(e) => set({ date: e.target.value })}
              />
            )}
          </Field>
          {kind.metaField && (
            <Field label={kind.metaField.label}>
              {(id) => (
                <select
                  id={id}
                  className={inputClass}
                  value={values.meta}
                  onChange={(e) => set({ meta: e.target.value })}
                >
                  <option value="">Select…</option>
                  {kind.metaField?.options.map((o) => (
                    <option key={o} value={o}>
                      {o}
                    </option>
                  ))}
                </select>
              )}
            </Field>
          )}
          <Field label={kind.authorLabel}>
            {(id) => (
              <input
                id={id}
                className={inputClass}
                value={values.author}
                onChange={(e) => set({ author: e.target.value })}
              />
            )}
          </Field>
        </div>
        <div>
          <span className="mb-0.5 block text-xs font-medium text-slate-600">{kind.contentLabel}</span>
          <MarkdownEditor
            value={values.content}
            onChange={(t) => set({ content: t })}
            placeholder={kind.contentPlaceholder}
            minHeight="10rem"
            maxHeight="24rem"
            ariaLabel={kind.contentLabel}
          />
        </div>
      </div>
    </ModalDialog>
  );
}
