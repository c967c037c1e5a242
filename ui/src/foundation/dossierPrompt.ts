// The user prompt of a dossier question: the reports within the character budget, the earlier
// questions and answers, the referral recipient and the question itself.

export interface DossierEntryText {
  path: string;
  content: string;
}

export interface QaPair {
  question: string;
  answer: string;
}

export interface ReferralRecipient {
  orgName?: string;
  orgContact?: {
    address?: string;
    postalCode?: string;
    city?: string;
    phone?: string;
    email?: string;
  };
  professional?: {
    name?: string;
    title?: string;
    bigRegistration?: string;
    specializations?: string[];
  };
}

export interface DossierContext {
  context: string;
  truncated: boolean;
}

// Fits the reports (oldest first) into the budget by dropping the oldest. Each block counts its
// length plus the two line feeds that separate it from the next.
export function buildDossierContext(entries: DossierEntryText[], budget: number): DossierContext {
  const blocks = entries.map((e) => `--- ${e.path} ---\n${e.content}`);
  const total = blocks.reduce((n, b) => n + b.length + 2, 0);
  if (total <= budget) return { context: blocks.join('\n\n'), truncated: false };
  const kept: string[] = [];
  let used = 0;
  for (let i = blocks.length - 1; i >= 0; i--) {
    const cost = blocks[i].length + 2;
    if (used + cost > budget) break;
    used += cost;
    kept.unshift(blocks[i]);
  }
  const note = `[Note: ${blocks.length - kept.length} older report(s) omitted due to context length limit]`;
  return { context: kept.length ? `${note}\n\n${kept.join('\n\n')}` : note, truncated: true };
}

export function conversationBlock(history: QaPair[]): string {
  if (history.length === 0) return '';
  const pairs = history.map((h, i) => `Q${i + 1}: ${h.question}\n\nA${i + 1}: ${h.answer}`);
  return [
    '=== EARLIER IN THIS CONVERSATION ===',
    'These are the previous questions and answers in this session. Use them as context so follow-up questions are understood correctly.',
    '',
    pairs.join('\n\n'),
    '=== END OF CONVERSATION SO FAR ===',
  ].join('\n');
}

function present(v: string | undefined): v is string {
  return typeof v === 'string' && v !== '';
}

export function referralLines(r: ReferralRecipient | null | undefined): string[] {
  if (!r || (!r.orgName && !r.professional)) return [];
  const lines = ['', '=== REFERRAL RECIPIENT ==='];
  const c = r.orgContact ?? {};
  const p = r.professional;
  if (present(r.orgName)) lines.push(`Organisation: ${r.orgName}`);
  if (present(c.address)) lines.push(`Address: ${c.address}`);
  const location = [c.postalCode, c.city].filter(present).join(' ');
  if (location) lines.push(`Location: ${location}`);
  if (present(c.phone)) lines.push(`Phone: ${c.phone}`);
  if (present(c.email)) lines.push(`Email: ${c.email}`);
  if (p) {
    if (present(p.name)) lines.push(`Professional: ${p.name}`);
    if (present(p.title)) lines.push(`Title: ${p.title}`);
    if (present(p.bigRegistration)) lines.push(`BIG registration: ${p.bigRegistration}`);
    if (p.specializations && p.specializations.length > 0)
      lines.push(`Specialisations: ${p.specializations.join(', ')}`);
  }
  lines.push('=== END OF REFERRAL RECIPIENT ===');
  return lines;
}

// The whole user prompt of a question, before names are protected.
export function questionPrompt(
  context: string,
  history: QaPair[],
  question: string,
  recipient: ReferralRecipient | null | undefined,
): string {
  const lines = ['=== CONSULTATION REPORTS ===', context, '=== END OF REPORTS ==='];
  const conversation = conversationBlock(history);
  if (conversation) lines.push('', conversation);
  lines.push(...referralLines(recipient));
  lines.push('', `${conversation ? 'Follow-up question' : 'Question'}: ${question.trim()}`);
  return lines.join('\n');
}
