import { useState } from 'react';
import type { VaultPersonEntry } from '../../commands';
import { Button, ModalDialog } from '../../components';
import { Field, inputClass } from './Field';
import { personFolderDisplayName } from '../names';

export type MoveTarget =
  | { kind: 'episode'; patient: string; fromSpecialty: string; episode: string }
  | { kind: 'report'; patient: string; fromSpecialty: string; fromEpisode: string; filename: string };

export type MoveChoice = { toSpecialty: string } | { toSpecialty: string; toEpisode: string };

export interface MoveDialogProps {
  isOpen: boolean;
  onClose: () => void;
  target: MoveTarget | null;
  // The person's entry with its domains and episodes; undefined while it is read.
  personEntry: VaultPersonEntry | null | undefined;
  onConfirm: (choice: MoveChoice) => void;
}

function targetKey(target: MoveTarget): string {
  return target.kind === 'episode'
    ? JSON.stringify([target.kind, target.patient, target.fromSpecialty, target.episode])
    : JSON.stringify([target.kind, target.patient, target.fromSpecialty, target.fromEpisode, target.filename]);
}

// Chooses the domain (and for a report the episode) an episode or report moves to. The choice
// belongs to one target: a refused move leaves it standing so the user can try again, and
// the next target starts with an empty choice.
export function MoveDialog(props: MoveDialogProps) {
  if (!props.target) return null;
  return <MoveDialogBody key={targetKey(props.target)} {...props} target={props.target} />;
}

function MoveDialogBody({
  isOpen,
  onClose,
  target,
  personEntry: entry,
  onConfirm,
}: MoveDialogProps & { target: MoveTarget }) {
  const [domain, setDomain] = useState('');
  const [episode, setEpisode] = useState('');
  const domains = Object.keys(entry?.specialties ?? {})
    .filter((d) => target.kind === 'report' || d !== target.fromSpecialty)
    .sort((a, b) => a.localeCompare(b));
  const node = domain ? entry?.specialties?.[domain] : undefined;
  const episodes =
    target.kind === 'report' && node?.type === 'episodes'
      ? Object.keys(node.episodes ?? {})
          .filter((e) => !(domain === target.fromSpecialty && e === target.fromEpisode))
          .sort((a, b) => a.localeCompare(b))
      : [];
  const clear = () => {
    setDomain('');
    setEpisode('');
  };
  const from = [
    personFolderDisplayName(target.patient),
    target.fromSpecialty,
    target.kind === 'episode' ? target.episode : target.fromEpisode,
    ...(target.kind === 'report' ? [target.filename] : []),
  ].join('  /  ');
  const ready = domains.includes(domain) && (target.kind === 'episode' || episodes.includes(episode));
  return (
    <ModalDialog
      isOpen={isOpen}
      title={target.kind === 'episode' ? 'Move Episode' : 'Move Report'}
      onClose={() => {
        clear();
        onClose();
      }}
      footer={
        <>
          <Button
            variant="secondary"
            onClick={() => {
              clear();
              onClose();
            }}
          >
            Cancel
          </Button>
          <Button
            disabled={!ready}
            onClick={() => {
              onConfirm(
                target.kind === 'episode' ? { toSpecialty: domain } : { toSpecialty: domain, toEpisode: episode },
              );
            }}
          >
            Move
          </Button>
        </>
      }
    >
      <div className="space-y-3">
        <div>
          <span className="block text-xs font-medium text-slate-600">From</span>
          <span className="whitespace-pre text-sm">{from}</span>
        </div>
        {entry === undefined ? (
          <p className="text-sm text-slate-500">Loading…</p>
        ) : domains.length === 0 ? (
          <p className="text-sm text-slate-500">No other domains available for this person. Add one first.</p>
        ) : (
          <Field label="Destination domain">
            {(id) => (
              <select
                id={id}
                className={inputClass}
                value={domain}
                onChange={(e) => {
                  setDomain(e.target.value);
                  setEpisode('');
                }}
              >
                <option value="">— select domain —</option>
                {domains.map((d) => (
                  <option key={d} value={d}>
                    {d}
                  </option>
                ))}
              </select>
            )}
          </Field>
        )}
        {target.kind === 'report' &&
          domain &&
          (episodes.length === 0 ? (
            <p className="text-sm text-slate-500">
              No episodes available in this domain. Pick another domain or create an episode first.
            </p>
          ) : (
            <Field label="Destination episode">
              {(id) => (
                <select id={id} className={inputClass} value={episode} onChange={(e) => setEpisode(e.target.value)}>
                  <option value="">— select episode —</option>
                  {episodes.map((e) => (
                    <option key={e} value={e}>
                      {e}
                    </option>
                  ))}
                </select>
              )}
            </Field>
          ))}
      </div>
    </ModalDialog>
  );
}
