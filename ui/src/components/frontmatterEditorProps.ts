import type { Extension } from '@codemirror/state';
import type { FrontmatterField } from './frontmatterText';
import type { CssSize } from './cssSize';

export interface FrontmatterEditorProps {
  // The keys in the order they are shown, each with the kind of value it takes.
  schema: readonly FrontmatterField[];
  values: Readonly<Record<string, string>>;
  body: string;
  // All values of the schema (a refused value keeps its previous one, an absent key is empty)
  // and the body, 250 ms after typing stops or when the editor loses the focus.
  onChange: (values: Record<string, string>, body: string) => void;
  // The number of refused values, whenever it changes.
  onErrorsChange?: (count: number) => void;
  // Values offered while typing the value of a key.
  valueCompletions?: Readonly<Record<string, readonly string[]>>;
  height?: CssSize;
  minHeight?: CssSize;
  maxHeight?: CssSize;
  placeholder?: string;
  readOnly?: boolean;
  className?: string;
  extraExtensions?: readonly Extension[];
  // The editor's accessible name.
  ariaLabel?: string;
}
