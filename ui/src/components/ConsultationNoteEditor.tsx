import { useState } from 'react';
import { Save, X } from 'lucide-react';
import { Button } from './Button';
import { MarkdownEditor } from './MarkdownEditor';

export interface ConsultationNoteEditorProps {
  // Empty for a new note.
  filename: string;
  initialTitle: string;
  initialContent: string;
  saving: boolean;
  onSave: (title: string, content: string) => void;
  onClose: () => void;
}

// Title and text of one note of a session.
export function ConsultationNoteEditor({
  filename,
  initialTitle,
  initialContent,
  saving,
  onSave,
  onClose,
}: ConsultationNoteEditorProps) {
  const [title, setTitle] = useState(initialTitle);
  const [content, setContent] = useState(initialContent);
  const [problem, setProblem] = useState('');
  const save = () => {
    if (title.trim() === '') {
      setProblem('Please enter a title for the note.');
      return;
    }
    setProblem('');
    onSave(title.trim(), content);
  };
  return (
    <section
      aria-label={filename === '' ? 'New note' : `Note ${filename}`}
      className="flex flex-col gap-2 rounded-md border border-slate-200 bg-white p-3"
    >
      <div className="flex items-center gap-2">
        <input
          aria-label="Note title"
          placeholder="Note title"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          className="min-w-0 flex-1 rounded-md border border-slate-300 px-2.5 py-1.5 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
        />
        <Button variant="primary" size="sm" onClick={save} disabled={saving}>
          <Save className="h-3.5 w-3.5" />
          {saving ? 'Saving…' : 'Save'}
        </Button>
        <Button variant="ghost" size="sm" onClick={onClose} aria-label="Close note">
          <X className="h-3.5 w-3.5" />
        </Button>
      </div>
      {problem && <p className="text-xs text-red-700">{problem}</p>}
      <MarkdownEditor
        value={content}
        onChange={setContent}
        minHeight={160}
        maxHeight="50vh"
        placeholder="Write the note…"
        ariaLabel="Note text"
      />
    </section>
  );
}
