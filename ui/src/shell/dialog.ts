import { invoke } from './invoke';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

// The chosen path (a list with `multiple`), or null when the user cancels.
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('dialog:open', { options });
}

// The chosen path, or null when the user cancels.
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('dialog:save', { options });
}

// Shows a message box; resolves when it is closed.
export function message(text: string, options: MessageOptions = {}): Promise<void> {
  return invoke('dialog:message', { message: text, ...options });
}

// A yes/no question; resolves to the answer.
export function ask(text: string, options: MessageOptions = {}): Promise<boolean> {
  return invoke('dialog:ask', { message: text, ...options });
}

// An OK/Cancel confirmation; resolves to true only when the user accepts.
export async function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  try {
    return (await invoke<boolean>('dialog:confirm', { message: text, ...options })) === true;
  } catch (e) {
    console.error('[shell] confirm failed:', e);
    return false;
  }
}

// Shows a message box and returns at once, without waiting for it to close.
export function alert(text: string): void {
  message(String(text)).catch((e) => console.error('[shell] alert failed:', e));
}
