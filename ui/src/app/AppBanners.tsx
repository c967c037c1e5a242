import { Download, RefreshCw, VenetianMask } from 'lucide-react';

export interface AppBannersProps {
  privateMode: boolean;
  updateAvailable: boolean;
  updateVersion: string;
  updating: boolean;
  onInstallUpdate: () => void;
  checkError: string | null;
  checkErrorDismissed: boolean;
  checking: boolean;
  onRetryCheck: () => void;
  onDismissCheckError: () => void;
}

// The banners under the header: private mode, an available update, a failed update check.
export function AppBanners(p: AppBannersProps) {
  const showError = !p.updateAvailable && Boolean(p.checkError) && !p.checkErrorDismissed;
  return (
    <>
      {p.privateMode && (
        <div
          className="flex shrink-0 items-center gap-2 border-b border-violet-200 bg-violet-50 px-4 py-1.5 text-xs text-violet-900"
          role="status"
        >
          <VenetianMask className="h-3.5 w-3.5" aria-hidden="true" />
          Private mode — this consultation is anonymous (no name or date of birth stored).
        </div>
      )}
      {p.updateAvailable && (
        <div
          className="flex shrink-0 items-center gap-2 border-b border-blue-200 bg-blue-50 px-4 py-1.5 text-xs text-blue-900"
          role="status"
        >
          <Download className="h-3.5 w-3.5" aria-hidden="true" />
          <span className="flex-1">Mavrel Vuvod v{p.updateVersion} is available.</span>
          <button
            type="button"
            disabled={p.updating}
            onClick={p.onInstallUpdate}
            className="rounded-md bg-blue-600 px-2 py-0.5 font-medium text-white hover:bg-blue-700 disabled:opacity-60"
          >
            {p.updating ? 'Updating...' : 'Install & Restart'}
          </button>
        </div>
      )}
      {showError && (
        <div
          className="flex shrink-0 items-center gap-2 border-b border-amber-200 bg-amber-50 px-4 py-1.5 text-xs text-amber-900"
          role="alert"
        >
          <RefreshCw className="h-3.5 w-3.5" aria-hidden="true" />
          <span className="min-w-0 flex-1 truncate">
            Could not check for updates: <code className="font-mono">{p.checkError}</code>
          </span>
          <button
            type="button"
            disabled={p.checking}
            onClick={p.onRetryCheck}
            className="rounded-md border border-amber-300 bg-white px-2 py-0.5 font-medium hover:bg-amber-100 disabled:opacity-60"
          >
            {p.checking ? 'Retrying…' : 'Retry'}
          </button>
          <button
            type="button"
            title="Dismiss"
            aria-label="Dismiss"
            onClick={p.onDismissCheckError}
            className="rounded px-1 hover:bg-amber-100"
          >
            ✕
          </button>
        </div>
      )}
    </>
  );
}
