// Display text of any failure, and recognition of the cloud service's budget refusals.

export const OUT_OF_CREDIT_MESSAGE = 'Out of credit — top up to continue.';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

// The message a provider put in the body of a refusal that the back end passed on whole: the
// text of "error" (a text, or an object with "message"), else of "message" or "detail". A
// body that is not such JSON is the message itself.
function providerMessage(body: string): string {
  const text = body.trim();
  if (!text.startsWith('{')) return body;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return body;
  }
  if (!isRecord(parsed)) return body;
  const inner = parsed.error;
  if (typeof inner === 'string' && inner.trim() !== '') return inner;
  if (isRecord(inner) && typeof inner.message === 'string' && inner.message.trim() !== '') return inner.message;
  for (const key of ['message', 'detail'] as const) {
    const value = parsed[key];
    if (typeof value === 'string' && value.trim() !== '') return value;
  }
  return body;
}

// A failure as the back end describes it in a stored text ("Ollama API error (404): <body>"):
// the kind of failure stays, the provider's body gives way to its message.
const DESCRIBED_API_ERROR = /^(.{1,80}? API error \(\d{1,3}\): )(\{[\s\S]*\})\s*$/;

export function describedErrorText(text: string): string {
  const m = DESCRIBED_API_ERROR.exec(text);
  return m ? m[1] + providerMessage(m[2]) : text;
}

// The display text of a failure: a command error {type, message} shows as its message alone; a
// provider's refusal (its message an object of provider, status and message) as the provider's
// own message text.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return describedErrorText(error);
  if (isRecord(error)) {
    const message = error.message;
    if (typeof message === 'string') return message;
    if (isRecord(message) && typeof message.message === 'string') return providerMessage(message.message);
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
