import { AlertTriangle } from 'lucide-react';

export interface IndexNotCurrentNoticeProps {
  // Why the vault could not be read.
  error: string;
  onRefresh?: () => void;
}

// Above a list whose vault could not be read: the rows below are those of an earlier read (the
// cached rows of the last start, or the last read that worked), not the vault as it is now.
export function IndexNotCurrentNotice({ error, onRefresh }: IndexNotCurrentNoticeProps) {
  return (
    <div
      role="alert"
      className="flex shrink-0 items-start gap-2 border-b border-amber-200 bg-amber-50 px-2 py-1.5 text-xs text-amber-900"
    >
      <AlertTriangle className="mt-0.5 h-3.5 w-3.5 shrink-0 text-amber-600" />
      <div className="min-w-0 flex-1">
        <p className="font-medium">Not current: the vault could not be read.</p>
        <p className="break-words">{error}</p>
        <p className="text-amber-800">The list shows the vault as it was last read.</p>
      </div>
      {onRefresh && (
        <button
          type="button"
          onClick={onRefresh}
          className="shrink-0 rounded border border-amber-300 bg-white px-1.5 py-0.5 text-amber-900 hover:bg-amber-100"
        >
          Retry
        </button>
      )}
    </div>
  );
}
