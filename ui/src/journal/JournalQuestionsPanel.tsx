import { useState } from 'react';
import { Check, Undo2 } from 'lucide-react';
import type { TrackingEntry } from '../commands';
import { Button, IconButton } from '../components';
import { errorText } from '../foundation/errors';
import { openSuggestions, questionDataWith, readQuestionData } from './questions';
import type { JournalPanelProps } from './journalTypes';
import { DeleteRowButton } from './DeleteRowButton';

const inputClass =
  'min-w-0 flex-1 rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

// Questions to ask at the next appointment, with the answers given.
export function JournalQuestionsPanel({ entries, tracking, today, onNotify }: JournalPanelProps) {
  const [text, setText] = useState('');
  const [showSuggestions, setShowSuggestions] = useState(false);
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const [busyId, setBusyId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const questions = entries.filter((e) => e.kind === 'question');
  const open = questions.filter((q) => !readQuestionData(q.data).answered);
  const answered = questions.filter((q) => readQuestionData(q.data).answered);
  const suggestionsShown = questions.length === 0 || showSuggestions;

  const add = async (question: string, category = 'General') => {
    const title = question.trim();
    if (!title || adding) return;
    setAdding(true);
    try {
      await tracking.addEntry({
        date: today,
        kind: 'question',
        title,
        data: { answered: false, answer: '', category },
      });
      setText('');
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setAdding(false);
    }
  };

  const run = async (entry: TrackingEntry, op: () => Promise<unknown>, after?: () => void) => {
    setBusyId(entry.id);
    try {
      await op();
      after?.();
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setBusyId(null);
    }
  };

  const markAnswered = (entry: TrackingEntry) =>
    run(
      entry,
      () =>
        tracking.updateEntry(entry.id, {
          data: questionDataWith(entry.data, { answered: true, answer: (answers[entry.id] ?? '').trim() }),
        }),
      () =>
        setAnswers((a) => {
          const next = { ...a };
          delete next[entry.id];
          return next;
        }),
    );

  const removeButton = (entry: TrackingEntry) => (
    <DeleteRowButton
      label="Remove this question"
      busy={busyId === entry.id}
      onClick={() => void run(entry, () => tracking.deleteEntry(entry.id))}
    />
  );

  return (
    <div className="space-y-4">
      <div className="flex gap-2">
        <input
          type="text"
          value={text}
          placeholder="Something to ask at the next appointment…"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void add(text);
            }
          }}
          className={inputClass}
        />
        <Button variant="primary" disabled={!text.trim() || adding} onClick={() => void add(text)}>
          Add
        </Button>
      </div>

      {questions.length > 0 && (
        <button
          type="button"
          onClick={() => setShowSuggestions((s) => !s)}
          className="text-sm text-blue-700 hover:underline"
        >
          {showSuggestions ? 'Hide suggestions' : 'Show suggested questions'}
        </button>
      )}

      {suggestionsShown && (
        <section className="space-y-2 rounded-md border border-slate-200 bg-slate-50 p-3" data-testid="suggestions">
          <p className="text-sm text-slate-600">
            Questions other people have found worth asking. Tap any to add it to your list.
          </p>
          {openSuggestions(questions.map((q) => q.title)).map((group) => (
            <div key={group.category}>
              <h4 className="mb-1 text-xs font-semibold uppercase tracking-wide text-slate-500">{group.category}</h4>
              <div className="flex flex-wrap gap-1.5">
                {group.questions.map((q) => (
                  <button
                    key={q}
                    type="button"
                    disabled={adding}
                    onClick={() => {
                      setText('');
                      void add(q, group.category);
                    }}
                    className="rounded-full border border-slate-300 bg-white px-2.5 py-1 text-left text-xs text-slate-700 hover:border-blue-400 hover:text-blue-800"
                  >
                    + {q}
                  </button>
                ))}
              </div>
            </div>
          ))}
        </section>
      )}

      <section>
        <h3 className="mb-1.5 text-sm font-semibold text-slate-800">To ask ({open.length})</h3>
        <div className="space-y-2">
          {open.map((q) => (
            <div key={q.id} className="rounded-md border border-slate-200 bg-white p-2.5">
              <div className="flex items-start gap-2">
                <p className="flex-1 text-sm font-medium text-slate-900">{q.title}</p>
                {removeButton(q)}
              </div>
              <div className="mt-1.5 flex gap-2">
                <input
                  type="text"
                  value={answers[q.id] ?? ''}
                  placeholder="What were you told?"
                  aria-label={`Answer to ${q.title}`}
                  onChange={(e) => setAnswers((a) => ({ ...a, [q.id]: e.target.value }))}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') {
                      e.preventDefault();
                      void markAnswered(q);
                    }
                  }}
                  className={inputClass}
                />
                <Button size="sm" disabled={busyId === q.id} onClick={() => void markAnswered(q)}>
                  <Check className="h-3.5 w-3.5" />
                  Answered
                </Button>
              </div>
            </div>
          ))}
        </div>
      </section>

      <section>
        <h3 className="mb-1.5 text-sm font-semibold text-slate-800">Answered ({answered.length})</h3>
        <div className="space-y-2">
          {answered.map((q) => {
            const data = readQuestionData(q.data);
            return (
              <div key={q.id} className="flex items-start gap-2 rounded-md border border-slate-200 bg-white p-2.5">
                <div className="min-w-0 flex-1 text-sm">
                  <p className="font-medium text-slate-900">{q.title}</p>
                  <p className={data.answer ? 'text-slate-700' : 'italic text-slate-400'}>
                    {data.answer || 'No answer written down'}
                  </p>
                </div>
                <IconButton
                  variant="plain"
                  title="Move back to the list"
                  disabled={busyId === q.id}
                  onClick={() =>
                    void run(q, () =>
                      tracking.updateEntry(q.id, { data: questionDataWith(q.data, { answered: false }) }),
                    )
                  }
                  className="rounded p-1 text-slate-400 hover:bg-slate-100 hover:text-slate-700 disabled:opacity-50"
                >
                  <Undo2 className="h-4 w-4" />
                </IconButton>
                {removeButton(q)}
              </div>
            );
          })}
        </div>
      </section>
    </div>
  );
}
