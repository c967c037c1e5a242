import { useState } from 'react';
import { Check } from 'lucide-react';
import { Button, ModalDialog } from '../../components';
import { cn } from '../../foundation/cn';
import { Field, inputClass } from './Field';

export interface PickerItem {
  id: string;
  label: string;
  disabled?: boolean;
  disabledReason?: string;
}

export interface ItemPickerProps {
  isOpen: boolean;
  onClose: () => void;
  title: string;
  description?: string;
  items: PickerItem[];
  multiple?: boolean;
  onConfirm?: (ids: string[]) => void;
  textInputLabel?: string;
  textInputPlaceholder?: string;
  requireTextInput?: boolean;
  textInputType?: 'text' | 'date' | 'number';
  textInputDefault?: string;
  onConfirmWithText?: (text: string, ids: string[]) => void;
  confirmLabel?: string;
}

// A list to choose one or several items from, optionally with a text input.
export function ItemPicker(p: ItemPickerProps) {
  const {
    multiple = false,
    requireTextInput = false,
    textInputType = 'text',
    textInputDefault = '',
    confirmLabel = 'Confirm',
  } = p;
  const [chosen, setChosen] = useState<string[]>([]);
  const [text, setText] = useState(textInputDefault);
  const close = () => {
    setChosen([]);
    setText(textInputDefault);
    p.onClose();
  };
  const click = (item: PickerItem) => {
    if (item.disabled) return;
    if (multiple) setChosen((c) => (c.includes(item.id) ? c.filter((x) => x !== item.id) : [...c, item.id]));
    else setChosen((c) => (c.length === 1 && c[0] === item.id ? [] : [item.id]));
  };
  const canConfirm = requireTextInput ? text.trim() !== '' : chosen.length > 0 || p.items.length === 0;
  const confirm = () => {
    if (!canConfirm) return;
    if (p.onConfirmWithText) p.onConfirmWithText(text.trim(), chosen);
    else p.onConfirm?.(chosen);
    close();
  };
  return (
    <ModalDialog
      isOpen={p.isOpen}
      title={p.title}
      onClose={close}
      footer={
        <>
          <Button variant="secondary" onClick={close}>
            Cancel
          </Button>
          <Button disabled={!canConfirm} onClick={confirm}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      {p.description && <p className="mb-2 text-sm text-slate-600">{p.description}</p>}
      {p.textInputLabel !== undefined && (
        <Field label={p.textInputLabel} className="mb-2">
          {(id) => (
            <input
              id={id}
              type={textInputType}
              className={inputClass}
              placeholder={p.textInputPlaceholder}
              value={text}
              onChange={(e) => setText(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  confirm();
                }
              }}
            />
          )}
        </Field>
      )}
      <ul className="space-y-1">
        {p.items.map((item) => {
          const on = chosen.includes(item.id);
          return (
            <li key={item.id}>
              <button
                type="button"
                aria-pressed={on}
                aria-disabled={item.disabled}
                title={item.disabled ? item.disabledReason : undefined}
                onClick={() => click(item)}
                className={cn(
                  'flex w-full items-center gap-2 rounded border px-2 py-1 text-left text-sm',
                  on ? 'border-blue-400 bg-blue-50' : 'border-slate-200 hover:bg-slate-50',
                  item.disabled && 'cursor-not-allowed opacity-50',
                )}
              >
                <span className="w-4">{on && <Check className="h-4 w-4 text-blue-600" />}</span>
                <span className="flex-1">{item.label}</span>
                {item.disabled && item.disabledReason && (
                  <span className="text-xs text-slate-500">{item.disabledReason}</span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
    </ModalDialog>
  );
}
