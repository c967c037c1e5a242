import { copyText } from '../foundation/copyText';
import { logger } from '../foundation/logger';

export interface CopyChipProps {
  // The text shown and copied, such as "{{person_name}}".
  text: string;
}

// A chip whose click copies its text to the clipboard.
export function CopyChip({ text }: CopyChipProps) {
  return (
    <button
      type="button"
      title="Click to copy"
      onClick={() => {
        copyText(text).catch((e: unknown) => logger.warn('[Library] Copy to clipboard failed:', e));
      }}
      className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-[11px] text-slate-700 hover:bg-blue-100 hover:text-blue-800 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
    >
      {text}
    </button>
  );
}
