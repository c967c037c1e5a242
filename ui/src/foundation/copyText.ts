// Copies a text to the clipboard: the Clipboard API where the page may use it, else the
// older copy command on a hidden text area. Rejects when neither works.
export async function copyText(text: string): Promise<void> {
  if (typeof navigator !== 'undefined' && navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // fall through to the copy command
    }
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  try {
    const done = typeof document.execCommand === 'function' && document.execCommand('copy');
    if (!done) throw new Error('Copy to clipboard is not available');
  } finally {
    area.remove();
  }
}
