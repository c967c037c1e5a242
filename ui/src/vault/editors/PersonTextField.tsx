import { Field, inputClass } from './Field';

export interface PersonTextFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  type?: 'text' | 'date' | 'email' | 'tel';
  required?: boolean;
  hint?: string;
  disabled?: boolean;
  readOnly?: boolean;
  placeholder?: string;
}

// One labelled text input of the person editor.
export function PersonTextField({
  label,
  value,
  onChange,
  type = 'text',
  required,
  hint,
  disabled,
  readOnly,
  placeholder,
}: PersonTextFieldProps) {
  return (
    <Field label={label} required={required} hint={hint}>
      {(id) => (
        <input
          id={id}
          type={type}
          className={inputClass}
          value={value}
          disabled={disabled}
          readOnly={readOnly}
          placeholder={placeholder}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </Field>
  );
}
