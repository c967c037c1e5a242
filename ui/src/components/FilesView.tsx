import { useState } from 'react';
import {
  ArrowLeft,
  CalendarDays,
  ExternalLink,
  File,
  FilePlus,
  FileText,
  FolderOpen,
  RefreshCw,
  Trash2,
  Upload,
} from 'lucide-react';
import {
  deleteConsultationFile,
  deleteSpecialtyFile,
  getConsultationFiles,
  getSpecialtyFiles,
  readConsultationNote,
  renameConsultation,
  resolveVaultPath,
  saveConsultationNote,
  uploadConsultationFile,
  uploadSpecialtyFile,
} from '../commands';
import { errorText } from '../foundation/errors';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { useResetOn } from '../hooks/useResetOn';
import { dialog, opener, path as shellPath } from '../shell';
import { Button } from './Button';
import { ConfirmDialog } from './ConfirmDialog';
import { ConsultationNoteEditor } from './ConsultationNoteEditor';
import { consultationDate, isMarkdownFile } from './fileNames';
import { IconButton } from './IconButton';

export interface FilesViewProps {
  patient: string;
  specialty: string;
  // Both given for a session's files; both absent for the files of the specialty folder.
  episode?: string;
  consultation?: string;
  vaultPath: string;
  onBack: () => void;
  onRefreshVault: () => void;
  // The session's new folder name after its date was changed.
  onConsultationRenamed?: (newFolder: string) => void;
}

interface OpenNote {
  filename: string;
  title: string;
  content: string;
}

// The files and notes of one session, or of a person's specialty folder: list, open, add,
// delete, write notes (sessions only) and change the session's date.
export function FilesView({
  patient,
  specialty,
  episode,
  consultation,
  vaultPath,
  onBack,
  onRefreshVault,
  onConsultationRenamed,
}: FilesViewProps) {
  const session = episode !== undefined && consultation !== undefined ? { episode, consultation } : null;
  const vp = vaultPath === '' ? null : vaultPath;
  const [error, setError] = useState('');
  const [note, setNote] = useState<OpenNote | null>(null);
  const [saving, setSaving] = useState(false);
  const [busy, setBusy] = useState(false);
  const [toDelete, setToDelete] = useState<string | null>(null);
  const [dateText, setDateText] = useState(session ? consultationDate(session.consultation) : '');

  useResetOn(consultation, (c) => {
    if (episode !== undefined && c !== undefined) setDateText(consultationDate(c));
  });

  // The list is read whenever the folder shown changes (an answer for a folder left is
  // dropped) and again after each change made here or on Refresh.
  const list = useCommandAnswer(
    [patient, specialty, episode ?? '', consultation ?? '', vaultPath].join('\u0000'),
    () =>
      episode !== undefined && consultation !== undefined
        ? getConsultationFiles({ patient, specialty, episode, consultation, vaultPath: vp })
        : getSpecialtyFiles({ patient, specialtyName: specialty, vaultPath: vp }),
  );
  const files = list.value ?? [];
  const load = () => {
    setError('');
    list.reload();
  };
  const shownError = error || (list.error === undefined ? '' : errorText(list.error));

  // The folder shown, in the vault's real folder (the default vault's too).
  const folderPath = async (): Promise<string> => {
    const root = await resolveVaultPath({ vaultPath: vp });
    return session
      ? shellPath.join(root, patient, specialty, session.episode, session.consultation)
      : shellPath.join(root, patient, specialty);
  };

  const openFile = async (name: string) => {
    setError('');
    try {
      if (session && isMarkdownFile(name)) {
        const n = await readConsultationNote({
          patient,
          specialty,
          episode: session.episode,
          consultation: session.consultation,
          filename: name,
          vaultPath: vp,
        });
        setNote({ filename: name, title: n.title, content: n.content });
        return;
      }
      await opener.openPath(await shellPath.join(await folderPath(), name));
    } catch (e) {
      setError(errorText(e));
    }
  };

  const revealFolder = async () => {
    setError('');
    try {
      await opener.openPath(await folderPath());
    } catch (e) {
      setError(errorText(e));
    }
  };

  const saveNote = async (title: string, content: string) => {
    if (!session || !note) return;
    setSaving(true);
    setError('');
    try {
      const filename = await saveConsultationNote({
        patient,
        specialty,
        episode: session.episode,
        consultation: session.consultation,
        filename: note.filename,
        title,
        content,
        vaultPath: vp,
      });
      setNote({ filename, title, content });
      load();
      onRefreshVault();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  };

  const addFiles = async () => {
    setError('');
    try {
      const picked = await dialog.open({ multiple: true, title: 'Add files' });
      const paths = picked === null ? [] : Array.isArray(picked) ? picked : [picked];
      if (paths.length === 0) return;
      setBusy(true);
      const problems: string[] = [];
      for (const sourcePath of paths) {
        try {
          if (session) {
            await uploadConsultationFile({
              patient,
              specialty,
              episode: session.episode,
              consultation: session.consultation,
              sourcePath,
              vaultPath: vp,
            });
          } else {
            await uploadSpecialtyFile({ patient, specialtyName: specialty, sourcePath, vaultPath: vp });
          }
        } catch (e) {
          problems.push(errorText(e));
        }
      }
      load();
      onRefreshVault();
      if (problems.length > 0) setError(problems.join('; '));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const deleteFile = async (name: string) => {
    setToDelete(null);
    setError('');
    try {
      if (session) {
        await deleteConsultationFile({
          patient,
          specialty,
          episode: session.episode,
          consultation: session.consultation,
          filename: name,
          vaultPath: vp,
        });
      } else {
        await deleteSpecialtyFile({ patient, specialtyName: specialty, filename: name, vaultPath: vp });
      }
      if (note?.filename === name) setNote(null);
      load();
      onRefreshVault();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const changeDate = async () => {
    if (!session) return;
    const newDate = dateText.trim();
    if (newDate === '' || newDate === consultationDate(session.consultation)) return;
    setBusy(true);
    setError('');
    try {
      const folder = await renameConsultation({
        patient,
        specialty,
        episode: session.episode,
        consultation: session.consultation,
        newDate,
        vaultPath: vp,
      });
      onRefreshVault();
      onConsultationRenamed?.(folder);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const personName = patient.split(' (')[0];
  return (
    <div className="flex h-full min-h-0 flex-col gap-3 overflow-auto p-4">
      <div className="flex items-center gap-2">
        <Button variant="ghost" size="sm" onClick={onBack}>
          <ArrowLeft className="h-4 w-4" />
          Back
        </Button>
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-base font-semibold text-slate-900">
            {session ? `Session ${consultationDate(session.consultation)}` : specialty}
          </h2>
          <p className="truncate text-xs text-slate-500">
            {session ? `${personName} · ${specialty} · ${session.episode}` : personName}
          </p>
        </div>
        <Button variant="ghost" size="sm" onClick={load} title="Refresh" aria-label="Refresh">
          <RefreshCw className="h-4 w-4" />
        </Button>
        <Button
          variant="ghost"
          size="sm"
          onClick={() => void revealFolder()}
          title="Open folder"
          aria-label="Open folder"
        >
          <FolderOpen className="h-4 w-4" />
        </Button>
      </div>

      {session && (
        <form
          className="flex items-center gap-2 text-sm"
          onSubmit={(e) => {
            e.preventDefault();
            void changeDate();
          }}
        >
          <CalendarDays className="h-4 w-4 text-slate-400" />
          <label htmlFor="session-date" className="text-slate-600">
            Session date
          </label>
          <input
            id="session-date"
            value={dateText}
            onChange={(e) => setDateText(e.target.value)}
            placeholder="YYYY-MM-DD"
            className="w-32 rounded-md border border-slate-300 px-2 py-1 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
          />
          <Button
            type="submit"
            size="sm"
            disabled={busy || dateText.trim() === '' || dateText.trim() === consultationDate(session.consultation)}
          >
            Change date
          </Button>
        </form>
      )}

      {shownError && (
        <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-800">
          {shownError}
        </div>
      )}

      <div className="flex items-center gap-2">
        {session && (
          <Button size="sm" onClick={() => setNote({ filename: '', title: '', content: '' })}>
            <FilePlus className="h-3.5 w-3.5" />
            New note
          </Button>
        )}
        <Button size="sm" onClick={() => void addFiles()} disabled={busy}>
          <Upload className="h-3.5 w-3.5" />
          Add files
        </Button>
      </div>

      {note && (
        <ConsultationNoteEditor
          key={note.filename || 'new'}
          filename={note.filename}
          initialTitle={note.title}
          initialContent={note.content}
          saving={saving}
          onSave={(t, c) => void saveNote(t, c)}
          onClose={() => setNote(null)}
        />
      )}

      <section aria-label="Files" className="rounded-md border border-slate-200 bg-white">
        {list.loading ? (
          <p className="px-3 py-2 text-sm text-slate-400">Loading…</p>
        ) : files.length === 0 ? (
          <p className="px-3 py-2 text-sm italic text-slate-400">No files yet.</p>
        ) : (
          <ul className="divide-y divide-slate-100">
            {files.map((name) => {
              const md = isMarkdownFile(name);
              return (
                <li key={name} className="group flex items-center gap-2 px-3 py-1.5 text-sm">
                  {md ? (
                    <FileText className="h-4 w-4 shrink-0 text-blue-500" />
                  ) : (
                    <File className="h-4 w-4 shrink-0 text-slate-400" />
                  )}
                  <button
                    type="button"
                    onClick={() => void openFile(name)}
                    className="min-w-0 flex-1 truncate text-left text-slate-700 hover:text-blue-700 hover:underline"
                  >
                    {name}
                  </button>
                  {!(session && md) && (
                    <IconButton
                      variant="plain"
                      title="Open with the default program"
                      label={`Open ${name}`}
                      onClick={() => void openFile(name)}
                      className="rounded p-1 text-slate-400 opacity-0 hover:bg-slate-100 hover:text-slate-700 focus:opacity-100 group-hover:opacity-100"
                    >
                      <ExternalLink className="h-3.5 w-3.5" />
                    </IconButton>
                  )}
                  <IconButton
                    variant="plain"
                    title="Delete"
                    label={`Delete ${name}`}
                    onClick={() => setToDelete(name)}
                    className="rounded p-1 text-slate-400 opacity-0 hover:bg-red-50 hover:text-red-600 focus:opacity-100 group-hover:opacity-100"
                  >
                    <Trash2 className="h-3.5 w-3.5" />
                  </IconButton>
                </li>
              );
            })}
          </ul>
        )}
      </section>

      <ConfirmDialog
        isOpen={toDelete !== null}
        title="Delete File"
        message={`Delete "${toDelete ?? ''}"? This cannot be undone.`}
        confirmLabel="Delete"
        variant="danger"
        focusCancel
        onConfirm={() => toDelete && void deleteFile(toDelete)}
        onCancel={() => setToDelete(null)}
      />
    </div>
  );
}
