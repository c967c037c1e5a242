import type { Args, CommandName } from '../commands/map.gen';
import { invoke } from '../shell';
import { isBudgetError, OUT_OF_CREDIT_MESSAGE } from './errors';
import { logger } from './logger';
import { isProtectedMode } from './privacyMode';
import { collectStrings, findRealNames } from './pseudonyms';
import type { ConsentHandler, CreditGuard, PrivacyGuard } from './types';

// The one gate every language-model call passes: the privacy check with the user's consent, the
// cloud credit check, the budget-refusal mapping and the balance refresh after a cloud call.

export const CLOUD_PROVIDER_ID = 'mavrel-cloud';

let consentHandler: ConsentHandler | null = null;
let creditGuard: CreditGuard | null = null;

export function setConsentHandler(handler: ConsentHandler | null | undefined): void {
  consentHandler = handler ?? null;
}

export function setCreditGuard(guard: CreditGuard | null | undefined): void {
  creditGuard = guard ?? null;
}

// Asks the registered handler whether a text holding these names may be sent; no handler, or a
// handler that fails, means no.
export async function requestConsent(names: string[]): Promise<boolean> {
  const handler = consentHandler;
  if (!handler) return false;
  try {
    return (await handler(names)) === true;
  } catch {
    return false;
  }
}

export function isCloudProvider(provider: unknown): boolean {
  return provider != null && String(provider).toLowerCase() === CLOUD_PROVIDER_ID;
}

export function privacyRefusalMessage(count: number): string {
  return (
    `Privacy guard: anonymisation left ${count} real name${count === 1 ? '' : 's'}` +
    ' in the outgoing text — the call was blocked. Nothing was sent.'
  );
}

// What the model commands answer; other commands' results are the caller's to read.
export type GuardedResult<C extends CommandName> = C extends 'generate_report' ? string : unknown;

// Starts the balance refresh without holding up the call's answer.
function refreshBalance(): void {
  const guard = creditGuard;
  if (!guard) return;
  const report = (error: unknown) => logger.warn('[cloud] Balance refresh after a call failed:', error);
  try {
    const pending = guard.afterCall();
    if (pending instanceof Promise) pending.catch(report);
  } catch (error) {
    report(error);
  }
}

// Calls a command that sends text to a language model. With a guard in the mode "protected",
// names of `mustNotContain` still present in the prompts need the user's consent; a call to the
// cloud provider needs credit and refreshes the balance afterwards.
export async function guardedInvoke<C extends CommandName, T = GuardedResult<C>>(
  command: C,
  args: Args<C>,
  guard?: PrivacyGuard,
): Promise<T> {
  const fields = args as Record<string, unknown>;
  if (guard && isProtectedMode()) {
    const outgoing = collectStrings([fields.systemPrompt, fields.userPrompt, fields.promptVariables]);
    const leaked = findRealNames(outgoing, guard.mustNotContain);
    if (leaked.length > 0 && !(await requestConsent(leaked))) {
      throw new Error(privacyRefusalMessage(leaked.length));
    }
  }

  const cloud = isCloudProvider(fields.provider);
  const credit = cloud ? creditGuard : null;
  if (credit && !credit.ensureCredit()) throw new Error(OUT_OF_CREDIT_MESSAGE);

  try {
    return await invoke<T>(command, fields);
  } catch (failure) {
    const guardNow = creditGuard;
    if (cloud && guardNow && isBudgetError(failure)) {
      guardNow.onOutOfCredit();
      throw new Error(OUT_OF_CREDIT_MESSAGE, { cause: failure });
    }
    throw failure;
  } finally {
    if (cloud) refreshBalance();
  }
}
