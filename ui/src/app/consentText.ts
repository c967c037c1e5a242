// The consent question's message for text that still holds real names.
export function consentMessage(leaks: string[]): string {
  const names = leaks.map((n) => `'${n}'`).join(', ');
  const pronoun = leaks.length === 1 ? 'it' : 'them';
  return `This text still contains ${names} — protecting names did not replace ${pronoun}. You can send anyway (the names leave this computer) or cancel and edit the text.`;
}
