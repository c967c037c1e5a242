import type { Extension } from '@codemirror/state';
import type { DeletedKind } from './markdownSections';
import type { CssSize } from './cssSize';
import type { MarkdownEditorVariant } from './markdownTheme';

export interface MarkdownEditorProps {
  value: string;
  // Called with the whole text after every edit by the user.
  onChange?: (text: string) => void;
  // A fixed height, or a minimum and a maximum between which the editor grows with its text.
  height?: CssSize;
  minHeight?: CssSize;
  maxHeight?: CssSize;
  placeholder?: string;
  readOnly?: boolean;
  // The opposite of `readOnly`; false makes the editor read-only as well.
  editable?: boolean;
  autoFocus?: boolean;
  lineNumbers?: boolean;
  foldGutter?: boolean;
  extraExtensions?: readonly Extension[];
  className?: string;
  // The headings of the text in a list beside it; a click scrolls to the heading.
  showOutline?: boolean;
  // A button that scrolls back to the top once the text is scrolled down.
  showBackToTop?: boolean;
  // Larger, airier text for reading.
  reading?: boolean;
  // The editor's own fullscreen toggle (default on).
  allowFullscreen?: boolean;
  // "default": a bordered white box; "inline": no border, on the surrounding background.
  variant?: MarkdownEditorVariant;
  // A delete mark on every non-empty line: a line goes alone, a heading with its section.
  showDeleteGutter?: boolean;
  onLineDeleted?: (kind: DeletedKind) => void;
  // Called when the editor loses the keyboard focus.
  onBlur?: () => void;
  ariaLabel?: string;
  // Set by the editor to a function that reports typing not yet reported and returns the whole
  // text. With it, typing in a long text is held until the editor loses the focus, closes or the
  // owner calls it (before a save, say), so that the page around it is not rendered again at
  // every pause in the typing.
  flushRef?: { current: (() => string) | null };
  // The text opens with a YAML front matter between "---" lines (highlighted as YAML).
  frontmatter?: boolean;
}
