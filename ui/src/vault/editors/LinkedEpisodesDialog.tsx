import { useCallback, useEffect, useState } from 'react';
import { useResetOn } from '../../hooks/useResetOn';
import { Trash2 } from 'lucide-react';
import { getEpisodeMetadata, type EpisodeReference, type VaultPersonEntry } from '../../commands';
import { Button, IconButton, ModalDialog } from '../../components';
import { useEpisodeReferences } from '../../hooks/useEpisodeReferences';
import { Field, inputClass } from './Field';
import { episodeReferenceLabel } from '../names';

export interface LinkedEpisodesDialogProps {
  isOpen: boolean;
  onClose: () => void;
  patient: string;
  specialty: string;
  episode: string;
  vaultPath: string;
  // The person's entry with its domains and episodes; undefined while it is read.
  patientEntry: VaultPersonEntry | null | undefined;
  onChanged?: () => void;
}

// Links an episode to episodes of the person's other domains.
export function LinkedEpisodesDialog({
  isOpen,
  onClose,
  patient,
  specialty,
  episode,
  vaultPath,
  patientEntry,
  onChanged,
}: LinkedEpisodesDialogProps) {
  const vp = vaultPath || null;
  const { addReference, removeReference } = useEpisodeReferences();
  const [refs, setRefs] = useState<EpisodeReference[] | null>(null);
  const [error, setError] = useState('');
  const [domain, setDomain] = useState('');
  const [target, setTarget] = useState('');
  const [note, setNote] = useState('');

  const fetchRefs = useCallback(() => {
    getEpisodeMetadata({ patient, episode, specialty, vaultPath: vp }).then(
      (m) => setRefs(m?.references ?? []),
      (e: unknown) => {
        setRefs([]);
        setError(typeof e === 'string' ? e : 'Failed to load references.');
      },
    );
  }, [patient, episode, specialty, vp]);
  const load = () => {
    setRefs(null);
    fetchRefs();
  };

  useResetOn(isOpen ? fetchRefs : null, (opened) => {
    if (!opened) return;
    setError('');
    setDomain('');
    setTarget('');
    setNote('');
    setRefs(null);
  });
  useEffect(() => {
    if (isOpen) fetchRefs();
  }, [isOpen, fetchRefs]);

  const candidates: [string, string[]][] = Object.entries(patientEntry?.specialties ?? {})
    .map(([d, node]): [string, string[]] => [
      d,
      node.type === 'episodes'
        ? Object.keys(node.episodes ?? {}).filter((e) => !(d === specialty && e === episode))
        : [],
    ])
    .filter(([, eps]) => eps.length > 0);
  const episodesOf = candidates.find(([d]) => d === domain)?.[1] ?? [];

  const remove = async (r: EpisodeReference) => {
    try {
      await removeReference(patient, specialty, episode, r.specialty, r.episode);
      load();
      onChanged?.();
    } catch {
      setError('Failed to remove reference.');
    }
  };
  const add = async () => {
    try {
      await addReference(patient, specialty, episode, domain, target, note.trim() || null);
      setDomain('');
      setTarget('');
      setNote('');
      load();
      onChanged?.();
    } catch {
      setError('Failed to add reference.');
    }
  };

  return (
    <ModalDialog
      isOpen={isOpen}
      title="Linked Episodes"
      onClose={onClose}
      footer={<Button onClick={onClose}>Done</Button>}
    >
      <div className="space-y-3">
        <p className="text-sm text-slate-600">
          Link this episode to other domain episodes for this person. When you ask a question scoped to this episode,
          the linked episodes' reports are also pulled in.
        </p>
        {error && <p className="text-sm text-red-600">{error}</p>}
        <section>
          <h4 className="mb-1 text-xs font-semibold text-slate-600">Current links</h4>
          {refs === null ? (
            <p className="text-sm text-slate-500">Loading…</p>
          ) : refs.length === 0 ? (
            <p className="text-sm text-slate-500">No linked episodes yet.</p>
          ) : (
            <ul className="space-y-1">
              {refs.map((r) => (
                <li
                  key={`${r.specialty}/${r.episode}`}
                  className="flex items-start gap-2 rounded bg-slate-50 px-2 py-1 text-sm"
                >
                  <div className="flex-1">
                    <div>{`${r.specialty} / ${episodeReferenceLabel(r.episode)}`}</div>
                    {r.note && <div className="text-xs text-slate-500">{r.note}</div>}
                  </div>
                  <IconButton
                    variant="plain"
                    title="Remove link"
                    onClick={() => void remove(r)}
                    className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
                  >
                    <Trash2 className="h-3.5 w-3.5" />
                  </IconButton>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section>
          <h4 className="mb-1 text-xs font-semibold text-slate-600">Add a link</h4>
          {patientEntry === undefined ? (
            <p className="text-sm text-slate-500">Loading…</p>
          ) : candidates.length === 0 ? (
            <p className="text-sm text-slate-500">
              No other episodes available to link to. Create episodes under another domain for this person first.
            </p>
          ) : (
            <div className="grid grid-cols-2 gap-2">
              <select
                aria-label="Domain"
                className={inputClass}
                value={domain}
                onChange={(e) => {
                  setDomain(e.target.value);
                  setTarget('');
                }}
              >
                <option value="">Select domain…</option>
                {candidates.map(([d]) => (
                  <option key={d} value={d}>
                    {d}
                  </option>
                ))}
              </select>
              <select
                aria-label="Episode"
                className={inputClass}
                value={target}
                onChange={(e) => setTarget(e.target.value)}
              >
                <option value="">Select episode…</option>
                {episodesOf.map((e) => (
                  <option key={e} value={e}>
                    {episodeReferenceLabel(e)}
                  </option>
                ))}
              </select>
              <Field label="Note" className="col-span-2">
                {(id) => (
                  <input id={id} className={inputClass} value={note} onChange={(e) => setNote(e.target.value)} />
                )}
              </Field>
              <div className="col-span-2">
                <Button size="sm" disabled={!domain || !target} onClick={() => void add()}>
                  Add link
                </Button>
              </div>
            </div>
          )}
        </section>
      </div>
    </ModalDialog>
  );
}
