import { useEffect, useId, useMemo, useRef, useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { ChevronDown } from 'lucide-react';
import { cn } from '../foundation/cn';
import { orderComboboxOptions } from './comboboxOrder';
import { usePopupPlacement } from './usePopupPlacement';
import { isTabKey } from './focusTrap';
import { IconButton } from './IconButton';

export interface ComboboxProps {
  name: string;
  value: string;
  options: readonly string[];
  // Called with the typed text on every keystroke and with an option when one is chosen.
  onChange: (text: string) => void;
  placeholder?: string;
  disabled?: boolean;
  // Shown in the list when no option matches the typed text.
  emptyMessage?: string;
  className?: string;
  autoFocus?: boolean;
}

// A text input with a list of suggestions; free text is a valid value too.
export function Combobox({
  name,
  value,
  options,
  onChange,
  placeholder,
  disabled = false,
  emptyMessage,
  className,
  autoFocus,
}: ComboboxProps) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const rootRef = useRef<HTMLDivElement>(null);
  const listId = useId();
  const shown = useMemo(() => orderComboboxOptions(options, value), [options, value]);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const showList = open && !disabled && (shown.length > 0 || !!emptyMessage);
  // The list is placed fixed beside the input, so that a scrolling dialog body does not cut it,
  // and it opens upward when there is no room under the input.
  const listStyle = usePopupPlacement(showList, inputRef, listRef, { width: 'anchor', maxHeight: 240 });

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (rootRef.current && e.target instanceof Node && !rootRef.current.contains(e.target)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  useResetOn(value, () => setActive(-1));

  const choose = (option: string) => {
    onChange(option);
    setOpen(false);
  };

  return (
    <div ref={rootRef} className={cn('relative', className)}>
      <div className="relative">
        <input
          ref={inputRef}
          type="text"
          name={name}
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          autoComplete="off"
          // eslint-disable-next-line jsx-a11y/no-autofocus -- the caller asks for focus when it opens the field for typing
          autoFocus={autoFocus}
          value={value}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(e) => {
            onChange(e.target.value);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onKeyDown={(e) => {
            if (e.key === 'ArrowDown') {
              e.preventDefault();
              setOpen(true);
              setActive((i) => Math.min(i + 1, shown.length - 1));
            } else if (e.key === 'ArrowUp') {
              e.preventDefault();
              setActive((i) => Math.max(i - 1, 0));
            } else if (e.key === 'Enter' && open && active >= 0 && active < shown.length) {
              e.preventDefault();
              choose(shown[active]);
            } else if (e.key === 'Escape' && open) {
              // The list closes first; a second Escape reaches the surrounding dialog.
              e.preventDefault();
              e.stopPropagation();
              setOpen(false);
            } else if (isTabKey(e)) {
              setOpen(false);
            }
          }}
          className="w-full rounded-md border border-slate-300 bg-white py-1.5 pl-2.5 pr-8 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500 disabled:bg-slate-100 disabled:text-slate-400"
        />
        <IconButton
          variant="plain"
          tabIndex={-1}
          label="Show options"
          disabled={disabled}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => setOpen((o) => !o)}
          className="absolute inset-y-0 right-0 flex w-8 items-center justify-center text-slate-400 hover:text-slate-600"
        >
          <ChevronDown className="h-4 w-4" />
        </IconButton>
      </div>
      {showList && (
        <ul
          ref={listRef}
          id={listId}
          role="listbox"
          style={listStyle}
          className="z-[450] overflow-auto rounded-md border border-slate-200 bg-white py-1 text-sm shadow-lg"
        >
          {shown.length === 0 ? (
            <li className="px-3 py-1.5 italic text-slate-400">{emptyMessage}</li>
          ) : (
            shown.map((o, i) => (
              // The keys are the field's: it keeps the focus and points at the active option.
              // eslint-disable-next-line jsx-a11y/click-events-have-key-events -- see above
              <li
                key={o}
                role="option"
                aria-selected={i === active}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => choose(o)}
                onMouseEnter={() => setActive(i)}
                className={cn(
                  'cursor-pointer px-3 py-1.5',
                  i === active ? 'bg-blue-50 text-blue-900' : 'text-slate-700',
                )}
              >
                {o}
              </li>
            ))
          )}
        </ul>
      )}
    </div>
  );
}
