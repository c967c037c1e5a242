import { useState } from 'react';
import { HeartPulse, Plus } from 'lucide-react';
import type { TrackingEntry } from '../commands';
import { ModalDialog } from '../components';
import { cn } from '../foundation/cn';
import { useShownWhenReady } from '../hooks/useShownWhenReady';
import { useTrackingJournal } from '../hooks/useTrackingJournal';
import { JournalEntryEditor } from './JournalEntryEditor';
import { JournalTimeline } from './JournalTimeline';
import { todayKey } from './journalDates';
import { journalTabs, type JournalTabId } from './journalTabs';
import type { JournalNotify, JournalTarget, PendingAttachment } from './journalTypes';
import { useDroppedAttachments } from './useDroppedAttachments';

export interface HealthJournalDialogProps {
  isOpen: boolean;
  vaultPath: string;
  target: JournalTarget | null;
  pendingAttachment: PendingAttachment | null;
  onAttachmentHandled: () => void;
  onClose: () => void;
  onNotify: JournalNotify;
}

// How long the dialog waits for the journal's entries before it opens showing that it reads them.
const OPEN_WAIT_MS = 100;

// The health journal of one episode: its timeline, questions, symptom check-ins and medicines.
// Mounted for the life of the page, so the open tab and editor survive closing it. It opens with
// the episode's entries, which come in a few milliseconds: a first frame of the dialog reading
// them and a second with its timeline would cost the click twice the drawing of the dialog.
export function HealthJournalDialog({
  isOpen,
  vaultPath,
  target,
  pendingAttachment,
  onAttachmentHandled,
  onClose,
  onNotify,
}: HealthJournalDialogProps) {
  const [tab, setTab] = useState<JournalTabId>('events');
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState<TrackingEntry | null>(null);
  const tracking = useTrackingJournal(vaultPath, target, isOpen);
  const shown = useShownWhenReady(isOpen, !target || !tracking.loading || tracking.entries.length > 0, OPEN_WAIT_MS);
  const today = todayKey();

  useDroppedAttachments({
    pending: pendingAttachment,
    target,
    vaultPath,
    tracking,
    onNotify,
    onHandled: onAttachmentHandled,
  });

  const edit = (entry: TrackingEntry | null) => {
    setEditing(entry);
    setEditorOpen(true);
    setTab('events');
  };

  const title = (
    <span className="flex items-center gap-2">
      <HeartPulse className="h-5 w-5 text-rose-600" aria-hidden="true" />
      <span>
        Health tracking
        {target && (
          <span className="block text-xs font-normal text-slate-500">
            {target.patient} · {target.specialty} · {target.episode}
          </span>
        )}
      </span>
    </span>
  );

  const activeTab = journalTabs.find((t) => t.id === tab) ?? journalTabs[0];
  const Panel = activeTab.Panel;

  return (
    <ModalDialog isOpen={shown} title={title} onClose={onClose} closeOnBackdrop={false} className="h-[85vh] max-w-3xl">
      {!target ? (
        <div className="py-10 text-center text-sm text-slate-600">
          <p className="font-medium text-slate-800">No episode selected.</p>
          <p className="mt-1">
            Open a person and an episode in the sidebar, then choose the <strong>Domain</strong> in the main form — the
            timeline is stored with that episode.
          </p>
        </div>
      ) : (
        <div className="space-y-4">
          <div role="tablist" aria-label="Journal" className="flex gap-1 border-b border-slate-200">
            {journalTabs.map((t) => {
              const Icon = t.icon;
              return (
                <button
                  key={t.id}
                  type="button"
                  role="tab"
                  aria-selected={tab === t.id}
                  onClick={() => setTab(t.id)}
                  className={cn(
                    '-mb-px inline-flex items-center gap-1.5 border-b-2 px-3 py-1.5 text-sm',
                    tab === t.id
                      ? 'border-blue-600 font-medium text-blue-700'
                      : 'border-transparent text-slate-600 hover:text-slate-900',
                  )}
                >
                  <Icon className="h-4 w-4" />
                  {t.label}
                </button>
              );
            })}
          </div>
          {tracking.error && (
            <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700">
              {tracking.error}
            </div>
          )}
          {tracking.loading && tracking.entries.length === 0 ? (
            <p className="text-sm text-slate-500">Loading…</p>
          ) : Panel ? (
            <Panel entries={tracking.entries} tracking={tracking} today={today} onNotify={onNotify} />
          ) : (
            <div className="space-y-4">
              {editorOpen ? (
                <JournalEntryEditor
                  entry={editing}
                  tracking={tracking}
                  today={today}
                  onClose={() => {
                    setEditorOpen(false);
                    setEditing(null);
                  }}
                  onNotify={onNotify}
                />
              ) : (
                <button
                  type="button"
                  onClick={() => edit(null)}
                  className="flex w-full items-center justify-center gap-1.5 rounded-md border border-dashed border-slate-300 py-2 text-sm text-slate-600 hover:border-blue-400 hover:text-blue-700"
                >
                  <Plus className="h-4 w-4" />
                  Add to the timeline
                </button>
              )}
              <JournalTimeline
                entries={tracking.entries}
                tracking={tracking}
                today={today}
                onNotify={onNotify}
                onEdit={edit}
              />
            </div>
          )}
        </div>
      )}
    </ModalDialog>
  );
}
