// Display text of any failure, and recognition of the cloud service's budget refusals.

export const OUT_OF_CREDIT_MESSAGE = 'Out of credit — top up to continue.';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

// The display text of a failure: a command error {type, message} shows as its message alone.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (isRecord(error)) {
    const message = error.message;
    if (typeof message === 'string') return message;
    if (isRecord(message) && typeof message.message === 'string') return message.message;
    if (error instanceof Error) return error.message;
    try {
      const json = JSON.stringify(error);
      return json === undefined ? '[unknown error]' : json;
    } catch {
      return '[unknown error]';
    }
  }
  return String(error);
}

function failureAsText(error: unknown): string {
  if (typeof error === 'string') return error;
  // An exception's JSON text is "{}", which would hide its message.
  if (error instanceof Error) return String(error);
  if (isRecord(error)) {
    try {
      return JSON.stringify(error) ?? String(error);
    } catch {
      return String(error);
    }
  }
  return String(error);
}

const BUDGET_PATTERN = /exceededbudget|budget[\s\S]{0,40}?exceeded|over[\s\S]{0,10}?budget/i;

// True when a failure is the cloud service's refusal for an exhausted budget.
export function isBudgetError(error: unknown): boolean {
  return BUDGET_PATTERN.test(failureAsText(error));
}
