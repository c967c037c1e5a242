import { useEffect, useRef, useState } from 'react';
import { Check, Cloud, Copy } from 'lucide-react';
import { Button } from '../components/Button';
import { errorText } from '../foundation/errors';
import { copyText } from '../foundation/copyText';
import type { CloudCreditState } from './creditTypes';
import { formatCredit } from './formatCredit';

export interface CloudAccountPanelProps {
  cloud: Pick<CloudCreditState, 'me' | 'installId' | 'openTopUp' | 'openPortal'>;
}

// The cloud account in the settings: balance, top-up, the payment portal and the support id.
export function CloudAccountPanel({ cloud }: CloudAccountPanelProps) {
  const [opening, setOpening] = useState(false);
  const [portalError, setPortalError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
    },
    [],
  );

  const openPortal = async () => {
    setPortalError(null);
    setOpening(true);
    try {
      await cloud.openPortal();
    } catch (e) {
      const text = errorText(e);
      setPortalError(
        text.includes('no_customer_yet')
          ? 'Available after your first payment.'
          : `Could not open the payment page: ${text}`,
      );
    } finally {
      setOpening(false);
    }
  };

  const copyId = async () => {
    if (!cloud.installId) return;
    try {
      await copyText(cloud.installId);
      setCopied(true);
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => setCopied(false), 2000);
    } catch {
      // A clipboard that refuses is not worth a message here.
    }
  };

  return (
    <section className="rounded-lg border border-slate-200 p-4" aria-labelledby="cloud-account-heading">
      <h3 id="cloud-account-heading" className="mb-3 flex items-center gap-2 text-sm font-semibold text-slate-900">
        <Cloud aria-hidden="true" className="h-4 w-4 text-blue-600" />
        Mavrel Vuvod Cloud
      </h3>
      <div className="flex flex-wrap items-center gap-3">
        <div className="text-sm">
          <span className="text-slate-500">Credit</span>{' '}
          <span className="font-semibold tabular-nums text-slate-900" data-testid="cloud-panel-balance">
            {cloud.me ? formatCredit(cloud.me.balance_display_eur, cloud.me.currency) : '—'}
          </span>
        </div>
        <Button size="sm" variant="primary" onClick={cloud.openTopUp}>
          Buy credit
        </Button>
        <Button size="sm" onClick={() => void openPortal()} disabled={opening}>
          {opening ? 'Opening…' : 'Manage payments'}
        </Button>
      </div>
      {portalError && <p className="mt-2 text-xs text-amber-700">{portalError}</p>}
      <div className="mt-3 flex items-center gap-2 text-sm">
        <span className="text-slate-500">Support-ID</span>
        {cloud.installId ? (
          <code className="rounded bg-slate-100 px-1.5 py-0.5 font-mono text-xs text-slate-800">{cloud.installId}</code>
        ) : (
          <span className="text-slate-500">Not registered yet</span>
        )}
        <Button size="sm" variant="ghost" onClick={() => void copyId()} disabled={!cloud.installId}>
          {copied ? (
            <Check aria-hidden="true" className="h-3.5 w-3.5" />
          ) : (
            <Copy aria-hidden="true" className="h-3.5 w-3.5" />
          )}
          {copied ? 'Copied' : 'Copy support ID'}
        </Button>
      </div>
    </section>
  );
}
