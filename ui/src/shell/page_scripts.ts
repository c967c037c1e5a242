import { alert, confirm } from './dialog';

// Replaces the browser's blocking boxes by the shell's native ones: `alert` shows its box and
// returns at once; `confirm` returns a promise of the user's answer.
export function installPageScripts(target: { alert: unknown; confirm: unknown } = window): void {
  target.alert = alert;
  target.confirm = confirm;
}
