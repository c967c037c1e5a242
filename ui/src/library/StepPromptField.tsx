import type { ReactNode } from 'react';
import { MarkdownEditor } from '../components/MarkdownEditor';

export interface StepPromptFieldProps {
  label: string;
  // The note after the label on which placeholders the prompt supports.
  hint: ReactNode;
  value: string;
  onChange: (value: string) => void;
  minHeight: number;
  maxHeight: number;
  placeholder: string;
}

// One prompt of a pipeline step: its caption with a note, and a growing editor named by the caption.
export function StepPromptField({
  label,
  hint,
  value,
  onChange,
  minHeight,
  maxHeight,
  placeholder,
}: StepPromptFieldProps) {
  return (
    <div className="flex flex-col gap-1">
      <span className="font-medium text-slate-700">
        {label} <span className="font-normal text-slate-500">{hint}</span>
      </span>
      <MarkdownEditor
        value={value}
        onChange={onChange}
        minHeight={minHeight}
        maxHeight={maxHeight}
        placeholder={placeholder}
        ariaLabel={label}
      />
    </div>
  );
}
