import { cn } from '../foundation/cn';

export interface LabeledTextInputProps {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  // Extra classes for the caption and the input.
  labelClassName?: string;
  inputClassName?: string;
}

// A small text input with its caption above it, the caption being its accessible name.
export function LabeledTextInput({
  label,
  value,
  placeholder,
  onChange,
  labelClassName,
  inputClassName,
}: LabeledTextInputProps) {
  return (
    <label className="flex flex-col gap-1">
      <span className={cn('text-slate-600', labelClassName)}>{label}</span>
      <input
        type="text"
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className={cn('rounded-md border border-slate-300 px-2 py-1', inputClassName)}
      />
    </label>
  );
}
