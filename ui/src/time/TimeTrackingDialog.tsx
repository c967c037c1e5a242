import { useMemo, useState } from 'react';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { useResetOn } from '../hooks/useResetOn';
import { Loader2, Trash2 } from 'lucide-react';
import { getAllCompanies, getAllPersonsSummary, type TimeEntry } from '../commands';
import { Button, IconButton, ModalDialog, type SelectOption } from '../components';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { useTimeEntries } from '../hooks/useTimeEntries';
import {
  durationPresets,
  entryLabel,
  formatDuration,
  isTimeFormValid,
  localDateKey,
  monthGroups,
  parseMinutesText,
  personOptionLabel,
  recentEntries,
  todayTotal,
  weekTotal,
  type TimeScopeKind,
} from './timeMath';
import { VaultNamePicker } from './VaultNamePicker';

export type TimeNotifyKind = 'success' | 'error';

export interface TimeTrackingDialogProps {
  isOpen: boolean;
  vaultPath: string;
  onClose: () => void;
  onNotify: (message: string, kind: TimeNotifyKind) => void;
}

const noOptions: SelectOption[] = [];

const scopes: { id: TimeScopeKind; label: string }[] = [
  { id: 'private', label: 'Just for me' },
  { id: 'company', label: 'A company' },
  { id: 'person', label: 'A person' },
];

const inputClass =
  'rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

function toggleClass(active: boolean): string {
  return cn(
    'rounded-md border px-2.5 py-1 text-sm',
    active ? 'border-blue-600 bg-blue-600 text-white' : 'border-slate-300 bg-white text-slate-700 hover:bg-slate-50',
  );
}

// Logs working time and shows the totals of today, this week and this month.
export function TimeTrackingDialog({ isOpen, vaultPath, onClose, onNotify }: TimeTrackingDialogProps) {
  const { entries, loading, error, addEntry, deleteEntry } = useTimeEntries(vaultPath, isOpen);
  const [minutesText, setMinutesText] = useState('');
  const [scope, setScope] = useState<TimeScopeKind>('private');
  const [companyName, setCompanyName] = useState('');
  const [personName, setPersonName] = useState('');
  const [note, setNote] = useState('');
  const [date, setDate] = useState(() => localDateKey(new Date()));
  const [busy, setBusy] = useState(false);
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(new Set());

  useResetOn(isOpen ? [vaultPath] : null, (opened) => {
    if (!opened) return;
    setDate(localDateKey(new Date()));
    setBusy(false);
    setDeleting(new Set());
  });
  // The vault's companies and persons to pick from while the dialog is open; none when unreadable.
  const vp = vaultPath || null;
  const companies =
    useCommandAnswer(isOpen ? vaultPath : null, () =>
      getAllCompanies({ vaultPath: vp }).then(
        (list) => list.map((c) => ({ value: c.name, label: c.name })),
        () => noOptions,
      ),
    ).value ?? noOptions;
  // The persons are read while time for a person is being entered: a large vault holds thousands,
  // and the dialog shows without them.
  const persons = useCommandAnswer(isOpen && scope === 'person' ? vaultPath : null, () =>
    getAllPersonsSummary({ vaultPath: vp }).then(
      (list) => list.map((p) => ({ value: p.folder_name, label: personOptionLabel(p.name, p.folder_name) })),
      () => noOptions,
    ),
  ).value;

  const today = localDateKey(new Date());
  const valid = isTimeFormValid({ minutesText, scope, companyName, personName, date, busy });
  const typedMinutes = parseMinutesText(minutesText);
  const groups = useMemo(() => monthGroups(entries, today), [entries, today]);
  const recent = useMemo(() => recentEntries(entries), [entries]);
  const totals = useMemo(
    () => [
      ['Today', todayTotal(entries, today)],
      ['This week', weekTotal(entries, today)],
    ],
    [entries, today],
  );

  const add = async () => {
    if (!valid || typedMinutes === null) return;
    setBusy(true);
    try {
      await addEntry({
        date,
        minutes: typedMinutes,
        scope,
        companyName: scope === 'company' ? companyName : null,
        personName: scope === 'person' ? personName : null,
        note: note.trim(),
      });
      onNotify(`Added ${formatDuration(typedMinutes)}`, 'success');
      setMinutesText('');
      setNote('');
    } catch (e) {
      onNotify(`Couldn't add time — ${errorText(e)}`, 'error');
    } finally {
      setBusy(false);
    }
  };

  const remove = async (entry: TimeEntry) => {
    if (deleting.has(entry.id)) return;
    setDeleting((s) => new Set(s).add(entry.id));
    try {
      await deleteEntry(entry.id);
      onNotify('Time entry deleted', 'success');
    } catch (e) {
      onNotify(`Couldn't delete the entry — ${errorText(e)}`, 'error');
    } finally {
      setDeleting((s) => {
        const next = new Set(s);
        next.delete(entry.id);
        return next;
      });
    }
  };

  return (
    <ModalDialog isOpen={isOpen} title="Time tracking" onClose={onClose} className="max-w-2xl">
      <div className="space-y-5">
        <section>
          <h3 className="mb-1.5 text-sm font-semibold text-slate-800">How long?</h3>
          <div className="flex flex-wrap items-center gap-1.5">
            {durationPresets.map((p) => (
              <button
                key={p.label}
                type="button"
                aria-pressed={typedMinutes === p.minutes}
                onClick={() => setMinutesText(String(p.minutes))}
                className={toggleClass(typedMinutes === p.minutes)}
              >
                {p.label}
              </button>
            ))}
            <input
              type="number"
              min={1}
              max={1440}
              placeholder="e.g. 20"
              aria-label="Minutes"
              value={minutesText}
              onChange={(e) => setMinutesText(e.target.value)}
              className={cn(inputClass, 'ml-2 w-24')}
            />
            <span className="text-sm text-slate-500">minutes</span>
          </div>
        </section>

        <section>
          <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Who is it for?</h3>
          <div className="flex flex-wrap gap-1.5">
            {scopes.map((s) => (
              <button
                key={s.id}
                type="button"
                aria-pressed={scope === s.id}
                onClick={() => setScope(s.id)}
                className={toggleClass(scope === s.id)}
              >
                {s.label}
              </button>
            ))}
          </div>
          {scope === 'company' && (
            <VaultNamePicker
              options={companies}
              value={companyName}
              onChange={setCompanyName}
              emptyText="No companies in your vault yet."
              placeholder="Choose a company"
              ariaLabel="Company"
            />
          )}
          {scope === 'person' && (
            <VaultNamePicker
              options={persons}
              value={personName}
              onChange={setPersonName}
              emptyText="No persons in your vault yet."
              placeholder="Choose a person"
              ariaLabel="Person"
            />
          )}
        </section>

        <section className="flex flex-wrap gap-4">
          <label className="text-sm font-semibold text-slate-800">
            When?
            <input
              type="date"
              aria-label="Date"
              value={date}
              onChange={(e) => setDate(e.target.value)}
              className={cn(inputClass, 'mt-1 block font-normal')}
            />
          </label>
          <label className="min-w-[14rem] flex-1 text-sm font-semibold text-slate-800">
            Note <span className="font-normal text-slate-500">(optional)</span>
            <input
              type="text"
              placeholder="What did you do?"
              value={note}
              onChange={(e) => setNote(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  void add();
                }
              }}
              className={cn(inputClass, 'mt-1 block w-full font-normal')}
            />
          </label>
        </section>

        <Button variant="primary" disabled={!valid} onClick={() => void add()}>
          {busy && <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}
          Add time
        </Button>

        <section className="grid grid-cols-2 gap-3">
          {totals.map(([label, minutes]) => (
            <div
              key={label}
              className="rounded-md border border-slate-200 bg-slate-50 px-3 py-2"
              data-testid={`total-${label}`}
            >
              <div className="text-xs text-slate-500">{label}</div>
              <div className="text-lg font-semibold text-slate-900">{formatDuration(Number(minutes))}</div>
            </div>
          ))}
        </section>

        <section data-testid="this-month">
          <h3 className="mb-1.5 text-sm font-semibold text-slate-800">This month</h3>
          {groups.length === 0 ? (
            <p className="text-sm text-slate-500">No time tracked this month yet.</p>
          ) : (
            <ul className="divide-y divide-slate-100 rounded-md border border-slate-200">
              {groups.map((g) => (
                <li key={g.key} className="flex justify-between px-3 py-1.5 text-sm">
                  <span>{g.label}</span>
                  <span className="tabular-nums text-slate-600">{formatDuration(g.minutes)}</span>
                </li>
              ))}
            </ul>
          )}
        </section>

        <section data-testid="recent">
          <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Recent</h3>
          {loading ? (
            <p className="text-sm text-slate-500">Loading…</p>
          ) : error ? (
            <p role="alert" className="rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
              {error}
            </p>
          ) : recent.length === 0 ? (
            <p className="text-sm text-slate-500">Nothing tracked yet — add your first entry above.</p>
          ) : (
            <ul className="divide-y divide-slate-100 rounded-md border border-slate-200">
              {recent.map((e) => (
                <li key={e.id} className="flex items-center gap-2 px-3 py-1.5 text-sm">
                  <div className="min-w-0 flex-1">
                    <div className="truncate">
                      {formatDuration(e.minutes)} — {entryLabel(e)}
                    </div>
                    <div className="truncate text-xs text-slate-500">
                      {e.date}
                      {e.note ? ` · ${e.note}` : ''}
                    </div>
                  </div>
                  <IconButton
                    variant="plain"
                    title="Delete this entry"
                    label={`Delete ${formatDuration(e.minutes)} on ${e.date}`}
                    disabled={deleting.has(e.id)}
                    onClick={() => void remove(e)}
                    className="rounded p-1 text-slate-400 hover:bg-red-50 hover:text-red-600 disabled:opacity-40"
                  >
                    <Trash2 className="h-4 w-4" />
                  </IconButton>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </ModalDialog>
  );
}
