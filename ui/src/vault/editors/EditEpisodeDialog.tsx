import { useState } from 'react';
import { useCommandAnswer } from '../../hooks/useCommandAnswer';
import { useResetOn } from '../../hooks/useResetOn';
import { getEpisodeMetadata, renameEpisode, saveEpisodeMetadata } from '../../commands';
import { Button, FrontmatterEditor, ModalDialog, type FrontmatterField } from '../../components';
import { errorText } from '../../foundation/errors';
import { personFolderDisplayName, renamedEpisodeForFirstSickDay } from '../names';

export interface EpisodeTarget {
  patient: string;
  episode: string;
  specialty: string;
}

export interface EditEpisodeDialogProps {
  isOpen: boolean;
  target: EpisodeTarget | null;
  vaultPath: string;
  onClose: () => void;
  onSaved?: () => void;
  onEpisodeRenamed?: (patient: string, specialty: string, oldName: string, newName: string) => void;
}

const SCHEMA: FrontmatterField[] = [
  { key: 'first_day', kind: 'date' },
  { key: 'preventative', kind: 'bool' },
  { key: 'company', kind: 'text' },
];

interface Loaded {
  values: Record<string, string>;
  body: string;
  personId: string | null;
}

// Edits an episode's first sick day, preventative flag, company and person information; a new
// first sick day renames an "Episode_" folder to match.
export function EditEpisodeDialog({
  isOpen,
  target,
  vaultPath,
  onClose,
  onSaved,
  onEpisodeRenamed,
}: EditEpisodeDialogProps) {
  const vp = vaultPath || null;
  const [values, setValues] = useState<Record<string, string>>({});
  const [body, setBody] = useState('');
  const [problems, setProblems] = useState(0);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);

  useResetOn(isOpen && target ? [target, vp] : null, (opened) => opened && setError(''));
  const key = isOpen && target ? [target.patient, target.specialty, target.episode, vaultPath].join('\n') : null;
  const stored = useCommandAnswer(key, async (): Promise<Loaded> => {
    const m = await getEpisodeMetadata({
      patient: target?.patient ?? '',
      episode: target?.episode ?? '',
      specialty: target?.specialty ?? '',
      vaultPath: vp,
    });
    const v = {
      first_day: m?.first_sick_day_date ?? '',
      preventative: m?.is_preventative ? 'true' : 'false',
      company: m?.company_name ?? '',
    };
    return { values: v, body: m?.patient_info ?? '', personId: m?.person_id ?? null };
  });
  const loaded = stored.value ?? null;
  useResetOn(loaded, (l) => {
    if (!l) return;
    setValues(l.values);
    setBody(l.body);
  });
  const shownError =
    error || (stored.error === undefined ? '' : errorText(stored.error) || 'Failed to load episode details.');

  const save = async () => {
    if (!target || !loaded) return;
    setSaving(true);
    setError('');
    try {
      const preventative = values.preventative === 'true';
      const firstDay = (values.first_day ?? '').trim();
      const company = (values.company ?? '').trim();
      await saveEpisodeMetadata({
        patient: target.patient,
        episode: target.episode,
        specialty: target.specialty,
        firstSickDayDate: preventative ? '' : firstDay,
        isPreventative: preventative,
        patientInfo: body,
        personId: loaded.personId,
        companyName: company || null,
        vaultPath: vp,
      });
      if (!preventative && firstDay) {
        const next = renamedEpisodeForFirstSickDay(target.episode, firstDay);
        if (next !== target.episode) {
          await renameEpisode({
            patient: target.patient,
            specialty: target.specialty,
            oldName: target.episode,
            newName: next,
            vaultPath: vp,
          });
          onEpisodeRenamed?.(target.patient, target.specialty, target.episode, next);
        }
      }
      onSaved?.();
    } catch (e) {
      setError(errorText(e) || 'Failed to save episode details.');
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalDialog
      isOpen={isOpen && !!target}
      title="Edit Episode"
      onClose={onClose}
      className="max-w-2xl"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!loaded || saving || problems > 0} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save'}
          </Button>
        </>
      }
    >
      {target && (
        <div className="space-y-3">
          <p className="whitespace-pre text-sm text-slate-600">{`${personFolderDisplayName(target.patient)}  /  ${target.specialty}  /  ${target.episode}`}</p>
          {shownError && <p className="text-sm text-red-600">{shownError}</p>}
          {!loaded && !shownError && <p className="text-sm text-slate-500">Loading…</p>}
          {loaded && (
            <div>
              <h4 className="mb-1 text-xs font-semibold text-slate-600">Episode Details</h4>
              <FrontmatterEditor
                schema={SCHEMA}
                ariaLabel="Episode details"
                values={loaded.values}
                body={loaded.body}
                onChange={(v, b) => {
                  setValues(v);
                  setBody(b);
                }}
                onErrorsChange={setProblems}
                minHeight="10rem"
                maxHeight="24rem"
                placeholder="Episode details / person info"
              />
            </div>
          )}
        </div>
      )}
    </ModalDialog>
  );
}
