// @vitest-environment happy-dom
import { useLayoutEffect } from 'react';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cloudEnsureRegistered } from '../commands';
import { useCloudAccount, type CloudAccountState } from '../hooks/useCloudAccount';
import { startFakeServer, hostPerFile, type FakeServer } from '../testing';
import { CloudAccountPanel } from './CloudAccountPanel';
import { CloudCreditDialogs } from './CloudCreditDialogs';
import { CreditBadge } from './CreditBadge';
import { idleCloudCredit } from './creditState.fixture';
import { formatCredit } from './formatCredit';

let cloud: FakeServer;
let me: Record<string, unknown>;

function account(balance: number, low: boolean, out: boolean): Record<string, unknown> {
  return {
    install_id: 'inst-7f3a',
    spend_display_eur: 0,
    max_display_eur: 100,
    balance_display_eur: balance,
    currency: 'EUR',
    markup_multiplier: 1,
    default_model: 'claude-opus-5',
    low_balance: low,
    out_of_credit: out,
  };
}

beforeAll(async () => {
  me = account(42.5, false, false);
  cloud = await startFakeServer({
    'POST /api/register': {
      body: {
        install_id: 'inst-7f3a',
        litellm_key: 'sk-test-cloud-key-123456',
        proxy_base_url: 'http://127.0.0.1:9/',
        default_model: 'claude-opus-5',
      },
    },
    'GET /api/me': () => ({ body: me }),
    'GET /api/portal': { status: 400, body: { error: { message: 'no_customer_yet' } } },
  });
});
afterAll(async () => {
  await cloud.close();
});

const suite = hostPerFile(() => ({ env: { MAVREL_SIDECAR_BASE: cloud.url } }));

afterEach(() => cleanup());

let latest: CloudAccountState | null = null;

function Header() {
  const state = useCloudAccount();
  useLayoutEffect(() => {
    latest = state;
  });
  return (
    <>
      <CreditBadge me={state.me} loading={state.loading} onClick={state.openTopUp} />
      <CloudCreditDialogs cloud={state} />
      <CloudAccountPanel cloud={state} />
    </>
  );
}

const badge = () => screen.getByRole('button', { name: /^Cloud credit: / });

describe('credit badge against the cloud service', () => {
  it('shows the four colours with their texts as the account changes', async () => {
    expect(suite.host).toBeTruthy();
    await cloudEnsureRegistered();
    render(<Header />);
    // Before the first status: grey, "Cloud…" while the status request runs.
    expect(badge().dataset.state).toBe('pending');
    expect(badge().textContent).toMatch(/^Cloud/);

    await waitFor(() => expect(badge().dataset.state).toBe('green'));
    expect(badge()).toHaveProperty('textContent', formatCredit(42.5, 'EUR'));
    expect(badge().textContent).toMatch(/42,50/);
    expect(badge().getAttribute('title')).toBe('Mavrel Vuvod cloud credit — click to top up');
    expect(screen.getByTestId('cloud-panel-balance').textContent).toMatch(/42,50/);

    me = account(3.2, true, false);
    await act(() => latest!.refresh());
    expect(badge().dataset.state).toBe('yellow');
    expect(screen.getByText('Almost out of credit. Top up?')).toBeTruthy();

    me = account(0, true, true);
    await act(() => latest!.refresh());
    expect(badge().dataset.state).toBe('red');
    expect(badge().getAttribute('aria-label')).toMatch(/^Cloud credit: .*0,00/);
    // Out of credit wins over low: no banner.
    expect(screen.queryByText('Almost out of credit. Top up?')).toBeNull();
  }, 60_000);

  it('opens "Buy credit" from the badge with the seven packs, and closes it again', async () => {
    me = account(42.5, false, false);
    render(<Header />);
    await waitFor(() => expect(badge().dataset.state).toBe('green'));
    await userEvent.click(badge());
    const dialog = await screen.findByRole('dialog', { name: 'Buy credit' });
    const packs = within(dialog)
      .getAllByRole('button')
      .filter((b) => b.textContent?.includes('one-off'));
    expect(packs.map((b) => b.textContent?.replace('one-off', '').replace(/\s/g, ' ').trim())).toEqual(
      [10, 25, 50, 75, 100, 150, 200].map((n) => formatCredit(n, 'EUR').replace(/\s/g, ' ')),
    );
    const closeButtons = within(dialog).getAllByRole('button', { name: 'Close' });
    expect(closeButtons).toHaveLength(2);
    await userEvent.click(closeButtons[1]);
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Buy credit' })).toBeNull());
  }, 60_000);

  it('shows the support id and explains the portal before the first payment', async () => {
    render(<Header />);
    await waitFor(() => expect(screen.getByText('inst-7f3a')).toBeTruthy());
    await userEvent.click(screen.getByRole('button', { name: 'Manage payments' }));
    expect(await screen.findByText('Available after your first payment.')).toBeTruthy();
  });
});

describe('credit dialogs while a payment is awaited', () => {
  it('cannot be closed while waiting, and reads "Done" after success', async () => {
    let closed = 0;
    const { rerender } = render(
      <CloudCreditDialogs
        cloud={idleCloudCredit({
          topUpOpen: true,
          outOfCreditOpen: true,
          topUpStatus: 'waiting',
          closeTopUp: () => closed++,
          closeOutOfCredit: () => closed++,
        })}
      />,
    );
    expect(screen.getAllByText('Waiting for payment…')).toHaveLength(2);
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
    await userEvent.keyboard('{Escape}');
    expect(closed).toBe(0);

    rerender(
      <CloudCreditDialogs
        cloud={idleCloudCredit({ topUpOpen: true, outOfCreditOpen: true, topUpStatus: 'success' })}
      />,
    );
    expect(screen.getAllByRole('button', { name: 'Done' })).toHaveLength(2);
    expect(screen.getAllByText('Credit updated')).toHaveLength(2);
  }, 60_000);

  it('shows the error above the packs, and a panel without registration', () => {
    render(
      <>
        <CloudCreditDialogs
          cloud={idleCloudCredit({
            topUpOpen: true,
            topUpStatus: 'error',
            topUpError: 'Payment not received yet. The credit appears as soon as it clears.',
          })}
        />
        <CloudAccountPanel cloud={idleCloudCredit({})} />
      </>,
    );
    expect(screen.getByRole('alert').textContent).toBe(
      'Payment not received yet. The credit appears as soon as it clears.',
    );
    expect(screen.getByText('Not registered yet')).toBeTruthy();
    expect(screen.getByTestId('cloud-panel-balance').textContent).toBe('—');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Copy support ID' }).disabled).toBe(true);
  }, 60_000);

  it('reads "Cloud" without a status and "Cloud…" while loading', () => {
    const { rerender } = render(<CreditBadge me={null} loading={false} onClick={() => undefined} />);
    expect(badge().textContent).toBe('Cloud');
    rerender(<CreditBadge me={null} loading onClick={() => undefined} />);
    expect(badge().textContent).toBe('Cloud…');
    expect(badge().dataset.state).toBe('pending');
  });
});
