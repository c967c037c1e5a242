// Appends a text to a field's text, after a blank line when the field is not empty.
export function appendAfterBlankLine(current: string, text: string): string {
  return current === '' ? text : `${current}\n\n${text}`;
}
