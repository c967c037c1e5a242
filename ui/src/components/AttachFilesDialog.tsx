import { useMemo, useRef, useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { AlertTriangle, File, FileText, ScanLine } from 'lucide-react';
import type { VaultPersonEntry } from '../commands';
import { usePersonEntry, type PersonEntrySource } from '../hooks/usePersonEntry';
import { isProtectedMode } from '../foundation/privacyMode';
import { Button } from './Button';
import { ModalDialog } from './ModalDialog';
import { SearchableSelect } from './SearchableSelect';
import { droppedFile, type DroppedFile } from './droppedFile';

export interface AttachTarget {
  patient: string;
  specialty: string;
  episode: string;
}

export interface AttachFilesDialogProps {
  // The dropped paths; null hides the dialog.
  paths: readonly string[] | null;
  suggested: AttachTarget | null;
  // The persons offered come from the index; the chosen person's domains and episodes from its
  // fresh entry (read when it is chosen while only the cached rows are shown).
  personSource: PersonEntrySource;
  // The library's domains, in the order offered when the person has none of their own.
  specialties: readonly { name: string; hasEpisodes?: boolean }[];
  busy: boolean;
  onCancel: () => void;
  onConfirm: (files: DroppedFile[], target: AttachTarget, readText: boolean, sendAgreed: boolean) => void;
}

// Episode folders of a domain of the person ("Legacy" holds the loose files of the folder).
function episodesOf(entry: VaultPersonEntry | null | undefined, specialty: string): string[] {
  const eps = entry?.specialties[specialty]?.episodes ?? {};
  return Object.keys(eps).filter((e) => e !== 'Legacy');
}

// Files dropped on the window, filed into an episode: the person, the domain and the episode
// are chosen (the selected episode is suggested), and documents whose text can be read may be
// read by the active model.
export function AttachFilesDialog({
  paths,
  suggested,
  personSource,
  specialties,
  busy,
  onCancel,
  onConfirm,
}: AttachFilesDialogProps) {
  const files = useMemo(() => (paths ?? []).map(droppedFile), [paths]);
  const [patient, setPatient] = useState('');
  const [specialty, setSpecialty] = useState('');
  const [episode, setEpisode] = useState('');
  const [readText, setReadText] = useState(false);
  const protectedVault = isProtectedMode();
  const confirmRef = useRef<HTMLButtonElement>(null);
  const vaultIndex = personSource.vaultIndex;
  const entry = usePersonEntry(personSource, paths !== null && patient !== '' ? patient : null);

  // Each new drop starts from the suggestion.
  useResetOn(paths, (dropped) => {
    if (!dropped) return;
    const s = suggested && vaultIndex[suggested.patient] ? suggested : null;
    setPatient(s?.patient ?? '');
    setSpecialty(s?.specialty ?? '');
    setEpisode(s?.episode ?? '');
    setReadText(false);
  });

  const personOptions = useMemo(
    () =>
      Object.keys(vaultIndex)
        .filter((p) => !vaultIndex[p].is_private)
        .map((p) => ({ value: p, label: p })),
    [vaultIndex],
  );
  const specialtyOptions = useMemo(() => {
    const own = Object.keys(entry?.specialties ?? {});
    const known = specialties.filter((s) => s.hasEpisodes !== false).map((s) => s.name);
    const names = own.filter((n) => known.includes(n) || episodesOf(entry, n).length > 0);
    return names.map((n) => ({ value: n, label: n }));
  }, [entry, specialties]);
  const episodeOptions = useMemo(
    () => episodesOf(entry, specialty).map((e) => ({ value: e, label: e })),
    [entry, specialty],
  );
  const entryLoading = patient !== '' && entry === undefined;

  const readable = files.some((f) => f.canExtractText);
  const complete =
    patient !== '' && specialty !== '' && episode !== '' && episodeOptions.some((o) => o.value === episode);
  const confirm = () => {
    if (!complete || busy) return;
    onConfirm(files, { patient, specialty, episode }, readable && readText, !protectedVault || (readable && readText));
  };

  return (
    <ModalDialog
      isOpen={paths !== null}
      title={files.length === 1 ? 'Attach File' : `Attach ${files.length} Files`}
      onClose={onCancel}
      className="max-w-xl"
      footer={
        <>
          <Button onClick={onCancel}>Cancel</Button>
          <Button ref={confirmRef} variant="primary" disabled={!complete || busy} onClick={confirm}>
            {busy ? 'Attaching…' : 'Attach'}
          </Button>
        </>
      }
    >
      <ul aria-label="Dropped files" className="mb-3 max-h-36 overflow-auto rounded-md border border-slate-200">
        {files.map((f) => (
          <li
            key={f.path}
            className="flex items-center gap-2 border-b border-slate-100 px-3 py-1.5 last:border-0"
            title={f.path}
          >
            {f.canExtractText ? (
              <FileText className="h-4 w-4 shrink-0 text-blue-500" />
            ) : f.isImaging ? (
              <ScanLine className="h-4 w-4 shrink-0 text-violet-500" />
            ) : (
              <File className="h-4 w-4 shrink-0 text-slate-400" />
            )}
            <span className="min-w-0 flex-1 truncate">{f.name}</span>
            {f.isImaging && <span className="text-[11px] text-slate-400">imaging</span>}
          </li>
        ))}
      </ul>
      <div className="grid grid-cols-[6rem_1fr] items-center gap-2">
        <span className="text-slate-600">Person</span>
        <SearchableSelect
          ariaLabel="Person"
          options={personOptions}
          value={patient}
          placeholder="Choose a person"
          onChange={(p) => {
            setPatient(p);
            setSpecialty('');
            setEpisode('');
          }}
        />
        <span className="text-slate-600">Domain</span>
        <SearchableSelect
          ariaLabel="Domain"
          options={specialtyOptions}
          value={specialty}
          placeholder={entryLoading ? 'Loading…' : 'Choose a domain'}
          disabled={patient === '' || entryLoading}
          onChange={(s) => {
            setSpecialty(s);
            setEpisode('');
          }}
        />
        <span className="text-slate-600">Episode</span>
        <SearchableSelect
          ariaLabel="Episode"
          options={episodeOptions}
          value={episode}
          placeholder={
            entryLoading
              ? 'Loading…'
              : specialty !== '' && episodeOptions.length === 0
                ? 'No episodes in this domain'
                : 'Choose an episode'
          }
          disabled={specialty === '' || episodeOptions.length === 0}
          sortOptions={false}
          onChange={setEpisode}
        />
      </div>
      {readable && (
        <div className="mt-4 flex flex-col gap-2">
          {protectedVault && (
            <p className="flex gap-2 rounded-md border border-amber-200 bg-amber-50 px-3 py-2 text-xs text-amber-900">
              <AlertTriangle className="h-4 w-4 shrink-0 text-amber-600" />
              This vault protects names. Reading the text sends the documents whole and unprotected to the active model.
            </p>
          )}
          <label className="flex items-center gap-2">
            <input type="checkbox" checked={readText} onChange={(e) => setReadText(e.target.checked)} />
            {protectedVault
              ? 'Read the text of PDFs and images, and send them for that'
              : 'Read the text of PDFs and images'}
          </label>
        </div>
      )}
    </ModalDialog>
  );
}
