import { useEffect, useState } from 'react';
import { Brain, Pencil } from 'lucide-react';
import { Button, MarkdownEditor } from '../../components';
import { usePatientMemory } from '../../hooks/usePatientMemory';

export interface MemoryEditorProps {
  patient: string;
  vaultPath: string;
}

// The person's AI-maintained memory, readable and editable.
export function MemoryEditor({ patient, vaultPath }: MemoryEditorProps) {
  const { memory, load, save } = usePatientMemory(patient, vaultPath || null);
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');

  useEffect(() => {
    void load();
  }, [load]);

  if (!memory && !editing) return null;
  return (
    <section className="rounded border border-violet-200 bg-violet-50/40 p-2" aria-label="AI-maintained memory">
      <div className="mb-1 flex items-center gap-1">
        <Brain className="h-3.5 w-3.5 text-violet-600" />
        <h3 className="flex-1 text-sm font-semibold text-slate-800">AI-maintained memory</h3>
        {!editing && (
          <button
            type="button"
            title="Edit memory"
            aria-label="Edit memory"
            onClick={() => {
              setText(memory ?? '');
              setEditing(true);
            }}
            className="inline-flex items-center gap-1 rounded px-1 text-xs text-slate-600 hover:bg-white"
          >
            <Pencil className="h-3 w-3" /> Edit
          </button>
        )}
      </div>
      {editing ? (
        <div className="space-y-1">
          <MarkdownEditor
            value={text}
            onChange={setText}
            minHeight="6rem"
            maxHeight="20rem"
            allowFullscreen={false}
            ariaLabel="Memory"
          />
          <Button
            size="sm"
            onClick={() =>
              void save(text).then(
                () => setEditing(false),
                () => {},
              )
            }
          >
            Save
          </Button>
        </div>
      ) : (
        <pre className="whitespace-pre-wrap font-sans text-sm text-slate-700">{memory}</pre>
      )}
    </section>
  );
}
