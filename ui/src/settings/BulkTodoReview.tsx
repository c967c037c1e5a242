import { useMemo, useState } from 'react';
import { AlertTriangle, Loader2, Sparkles } from 'lucide-react';
import { Button } from '../components/Button';
import { SearchableSelect } from '../components/SearchableSelect';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { guardedInvoke } from '../foundation/guard';
import { completionArgs } from '../foundation/modelCall';
import { pseudonymizeNames, restorePseudonyms } from '../foundation/pseudonyms';
import { stripThinking } from '../foundation/thinking';
import type { LlmSettings } from '../foundation/types';
import { bulkCompleteTodos, getAllCompanies, scanAllOpenTodos } from '../commands';
import {
  AI_REVIEW_SYSTEM_PROMPT,
  aiReviewUserPrompt,
  emptyTodoFilters,
  localMidnight,
  parseAiReviewAnswer,
  parseMinAge,
  plural,
  todoAgeDays,
  visiblePositions,
  type ReviewTodoItem,
  type TodoFilters,
  type TodoTypeFilter,
} from './bulkTodoFilters';

export interface BulkTodoReviewProps {
  llm: LlmSettings;
  vaultPath: string;
}

interface ReviewMessage {
  type: 'info' | 'error' | 'success';
  text: string;
}

const typeOptions: { value: TodoTypeFilter; label: string }[] = [
  { value: 'all', label: 'TODOs & referrals' },
  { value: 'todo', label: 'TODOs only' },
  { value: 'referral', label: 'Referrals only' },
];

// "Maintenance": closes many open to-dos of the vault at once. Nothing changes in the vault until
// the completion button is pressed; the optional AI review only clears check boxes.
export function BulkTodoReview({ llm, vaultPath }: BulkTodoReviewProps) {
  const [today] = useState(() => localMidnight(new Date()));
  const [items, setItems] = useState<ReviewTodoItem[] | null>(null);
  const [scanning, setScanning] = useState(false);
  const [reviewing, setReviewing] = useState(false);
  const [completing, setCompleting] = useState(false);
  const [filters, setFilters] = useState<TodoFilters>(emptyTodoFilters);
  const [minAgeText, setMinAgeText] = useState('0');
  const [selected, setSelected] = useState<Set<number>>(new Set());
  const [reasons, setReasons] = useState<Map<number, string>>(new Map());
  const [message, setMessage] = useState<ReviewMessage | null>(null);
  const busy = scanning || reviewing || completing;
  const vault = vaultPath ? vaultPath : null;

  const visible = useMemo(() => (items ? visiblePositions(items, filters, today) : []), [items, filters, today]);
  const selectedVisible = visible.filter((p) => selected.has(p)).length;
  const people = useMemo(
    () => [...new Set((items ?? []).map((i) => i.patientName))].sort((a, b) => a.localeCompare(b)),
    [items],
  );

  const scan = async (keepMessage: boolean) => {
    setScanning(true);
    if (!keepMessage) setMessage(null);
    setReasons(new Map());
    try {
      const found = await scanAllOpenTodos({ vaultPath: vault });
      setItems(found);
      setSelected(new Set(found.map((_, i) => i)));
      if (found.length === 0) setMessage({ type: 'info', text: 'No open to-dos found across the vault.' });
    } catch (e) {
      setMessage({ type: 'error', text: `Scan failed: ${errorText(e)}` });
    } finally {
      setScanning(false);
    }
  };

  const review = async () => {
    if (!items) return;
    const profile = llm.profiles.find((p) => p.id === llm.activeProfileId) ?? llm.profiles[0];
    const credential = profile ? llm.credentials[profile.provider] : undefined;
    const apiKey = credential?.apiKey ?? '';
    if (!profile || !apiKey) {
      setMessage({
        type: 'error',
        text: 'Add an API key for the active profile in Settings → API Keys to use AI review.',
      });
      return;
    }
    setReviewing(true);
    setMessage(null);
    const shown = visible;
    try {
      const companies = (await getAllCompanies({ vaultPath: vault }))
        .map((c) => c.name)
        .filter((n) => typeof n === 'string' && n.trim() !== '');
      const personNames = [...new Set(items.map((i) => i.patientName))];
      const persons = pseudonymizeNames(aiReviewUserPrompt(items, shown), personNames, 'P');
      const withCompanies = pseudonymizeNames(persons.text, companies, 'C');
      const answer = await guardedInvoke(
        'generate_report',
        completionArgs(
          { ...profile, apiKey, endpoint: credential?.endpoint },
          AI_REVIEW_SYSTEM_PROMPT,
          withCompanies.text,
        ),
        { mustNotContain: [...companies, ...shown.map((p) => items[p].patientName)] },
      );
      const entries = parseAiReviewAnswer(stripThinking(answer));
      const nextReasons = new Map<number, string>();
      const nextSelected = new Set(selected);
      for (const entry of entries) {
        const index = entry.index;
        if (typeof index !== 'number' || !Number.isInteger(index) || index < 0 || index >= shown.length) continue;
        const position = shown[index];
        const raw = typeof entry.reason === 'string' ? entry.reason : '';
        const reason = restorePseudonyms(restorePseudonyms(raw, persons.map), withCompanies.map);
        nextReasons.set(position, reason.trim() === '' ? 'AI suggests keeping this open.' : reason);
        nextSelected.delete(position);
      }
      setReasons(nextReasons);
      setSelected(nextSelected);
      setMessage({
        type: 'info',
        text:
          entries.length === 0
            ? 'AI review: all filtered items look safe to close.'
            : `AI flagged ${plural(entries.length, 'item')} to keep open (de-selected below). Review before applying.`,
      });
    } catch (e) {
      setMessage({ type: 'error', text: `AI review failed: ${errorText(e)}` });
    } finally {
      setReviewing(false);
    }
  };

  const complete = async () => {
    if (!items) return;
    const targets = visible
      .filter((p) => selected.has(p))
      .map((p) => ({ patientFolder: items[p].patientFolder, line: items[p].line }));
    if (targets.length === 0) return;
    setCompleting(true);
    setMessage(null);
    let ticked: number;
    try {
      ticked = await bulkCompleteTodos({ items: targets, vaultPath: vault });
    } catch (e) {
      setMessage({ type: 'error', text: `Completion failed: ${errorText(e)}` });
      setCompleting(false);
      return;
    }
    setMessage({ type: 'success', text: `Marked ${plural(ticked, 'to-do')} done. Re-scanning…` });
    setCompleting(false);
    await scan(true);
  };

  const toggle = (position: number) =>
    setSelected((prev) => {
      const next = new Set(prev);
      if (next.has(position)) next.delete(position);
      else next.add(position);
      return next;
    });
  const selectVisible = (on: boolean) =>
    setSelected((prev) => {
      const next = new Set(prev);
      for (const p of visible) {
        if (on) next.add(p);
        else next.delete(p);
      }
      return next;
    });

  return (
    <section className="rounded-lg border border-slate-200 p-4" aria-labelledby="bulk-todo-heading">
      <h3 id="bulk-todo-heading" className="text-sm font-semibold text-slate-900">
        Maintenance
      </h3>
      <p className="mt-1 text-xs text-slate-600">
        Bulk-complete open to-dos across all people. Scan, filter, preview, then confirm — nothing is changed until you
        click <em>Mark selected done</em>.
      </p>
      <div className="mt-3">
        <Button size="sm" onClick={() => void scan(false)} disabled={busy}>
          {scanning && <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />}
          {items ? 'Re-scan' : 'Scan open to-dos'}
        </Button>
      </div>

      {items && items.length > 0 && (
        <div className="mt-3 flex flex-col gap-3">
          <div className="grid grid-cols-2 gap-3 text-xs">
            <label className="flex flex-col gap-1">
              <span className="font-medium text-slate-700">Type</span>
              <SearchableSelect
                ariaLabel="Type"
                options={typeOptions}
                sortOptions={false}
                value={filters.type}
                onChange={(v) => setFilters((f) => ({ ...f, type: v as TodoTypeFilter }))}
              />
            </label>
            <label className="flex flex-col gap-1">
              <span className="font-medium text-slate-700">Person</span>
              <SearchableSelect
                ariaLabel="Person"
                options={[{ value: '', label: 'All people' }, ...people.map((p) => ({ value: p, label: p }))]}
                sortOptions={false}
                value={filters.person}
                onChange={(v) => setFilters((f) => ({ ...f, person: v }))}
              />
            </label>
            <label className="flex flex-col gap-1">
              <span className="font-medium text-slate-700">Older than (days, 0 = any age)</span>
              <input
                type="number"
                min={0}
                value={minAgeText}
                onChange={(e) => {
                  setMinAgeText(e.target.value);
                  setFilters((f) => ({ ...f, minAgeDays: parseMinAge(e.target.value) }));
                }}
                className="rounded-md border border-slate-300 px-2 py-1.5"
              />
            </label>
            <label className="flex flex-col gap-1">
              <span className="font-medium text-slate-700">Text contains</span>
              <input
                type="text"
                value={filters.text}
                placeholder="e.g. lab, follow up"
                onChange={(e) => setFilters((f) => ({ ...f, text: e.target.value }))}
                className="rounded-md border border-slate-300 px-2 py-1.5"
              />
            </label>
          </div>
          {filters.minAgeDays > 0 && (
            <p className="text-xs text-slate-500">
              Note: items with no date (pinned referrals, quick notes) are excluded by an age filter, since their age
              can't be determined.
            </p>
          )}
          <div className="flex flex-wrap items-center gap-2 text-xs">
            <span data-testid="bulk-todo-counter" className="text-slate-700">
              {selectedVisible} of {visible.length} selected
            </span>
            <Button size="sm" variant="ghost" onClick={() => selectVisible(true)}>
              Select all
            </Button>
            <Button size="sm" variant="ghost" onClick={() => selectVisible(false)}>
              Select none
            </Button>
            <Button
              size="sm"
              onClick={() => void review()}
              disabled={busy || visible.length === 0}
              title="Ask the active LLM to flag items that look unresolved (advisory only)"
            >
              {reviewing ? (
                <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
              ) : (
                <Sparkles aria-hidden="true" className="h-3.5 w-3.5" />
              )}
              AI review (optional)
            </Button>
          </div>
          <ul className="max-h-72 overflow-auto rounded-md border border-slate-200" aria-label="Open to-dos">
            {visible.length === 0 && (
              <li className="px-3 py-2 text-xs text-slate-500">No items match the current filters.</li>
            )}
            {visible.map((position) => {
              const item = items[position];
              const age = todoAgeDays(item.date, today);
              const reason = reasons.get(position);
              return (
                <li key={position} className="border-b border-slate-100 px-3 py-2 last:border-b-0">
                  <label className="flex items-start gap-2">
                    <input
                      type="checkbox"
                      className="mt-0.5"
                      checked={selected.has(position)}
                      onChange={() => toggle(position)}
                    />
                    <span className="min-w-0 flex-1">
                      <span className="block text-sm text-slate-900">{item.text}</span>
                      <span className="block text-xs text-slate-500">
                        {item.patientName}
                        {item.isReferral ? ' · referral' : ''}
                        {item.date ? ` · ${item.date}` : ''}
                        {age !== null && age > 0 ? ` · ${age}d old` : ''}
                      </span>
                      {reason && (
                        <span className="mt-0.5 flex items-center gap-1 text-xs text-amber-700">
                          <AlertTriangle aria-hidden="true" className="h-3 w-3" />
                          AI: {reason}
                        </span>
                      )}
                    </span>
                  </label>
                </li>
              );
            })}
          </ul>
        </div>
      )}

      {items && items.length > 0 && (
        <div className="mt-3">
          <Button size="sm" variant="primary" onClick={() => void complete()} disabled={busy || selectedVisible === 0}>
            Mark {selectedVisible} selected done
          </Button>
        </div>
      )}
      {message && (
        <p
          role={message.type === 'error' ? 'alert' : 'status'}
          className={cn(
            'mt-2 text-xs',
            message.type === 'error' && 'text-red-700',
            message.type === 'success' && 'text-emerald-700',
            message.type === 'info' && 'text-slate-600',
          )}
        >
          {message.text}
        </p>
      )}
    </section>
  );
}
