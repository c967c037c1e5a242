// Puts one referral line into a report text: directly below the first "## Referrals" heading, or
// at the end under a new heading, separated from the text by one blank line.
const HEADING = /^##\s+Referrals\s*$/m;

export function insertReferral(text: string, line: string): string {
  const heading = HEADING.exec(text);
  if (heading) {
    const end = heading.index + heading[0].length;
    return `${text.slice(0, end)}\n${line}${text.slice(end)}`;
  }
  const separator = text === '' || text.endsWith('\n\n') ? '' : text.endsWith('\n') ? '\n' : '\n\n';
  return `${text}${separator}## Referrals\n${line}\n`;
}
