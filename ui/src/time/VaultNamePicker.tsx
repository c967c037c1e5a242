import { SearchableSelect, type SelectOption } from '../components';

export interface VaultNamePickerProps {
  // None while they are read.
  options: readonly SelectOption[] | undefined;
  value: string;
  onChange: (value: string) => void;
  // Said in place of the list when the vault holds none.
  emptyText: string;
  placeholder: string;
  ariaLabel: string;
}

// The choice of the company or person a time entry is for, or a note that the vault has none (or
// that the names are being read).
export function VaultNamePicker({ options, value, onChange, emptyText, placeholder, ariaLabel }: VaultNamePickerProps) {
  return (
    <div className="mt-2 max-w-sm">
      {options === undefined ? (
        <p className="text-sm text-slate-500">Loading…</p>
      ) : options.length === 0 ? (
        <p className="text-sm text-slate-500">{emptyText}</p>
      ) : (
        <SearchableSelect
          options={options}
          value={value}
          onChange={onChange}
          placeholder={placeholder}
          ariaLabel={ariaLabel}
        />
      )}
    </div>
  );
}
