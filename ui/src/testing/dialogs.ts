// Scriptable stand-ins for the shell's native dialogs. A test queues the answers the user
// would give; every dialog shown is recorded. Without a queued answer a file dialog is
// cancelled (null), a yes/no or OK/Cancel box is accepted (true), a message box just closes.

export type DialogCommand = 'dialog:open' | 'dialog:save' | 'dialog:message' | 'dialog:ask' | 'dialog:confirm';

export interface DialogCall {
  cmd: DialogCommand;
  args: Record<string, unknown>;
}

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

const defaults: Record<DialogCommand, unknown> = {
  'dialog:open': null,
  'dialog:save': null,
  'dialog:message': null,
  'dialog:ask': true,
  'dialog:confirm': true,
};

export class Dialogs {
  readonly calls: DialogCall[] = [];
  private readonly queued = new Map<DialogCommand, Answer[]>();

  // Queues the answer of the next dialog of this kind: a value, or a function of its arguments.
  answer(cmd: DialogCommand, value: Answer): this {
    const list = this.queued.get(cmd) ?? [];
    list.push(value);
    this.queued.set(cmd, list);
    return this;
  }

  // Forgets queued answers and recorded calls (between tests of one file).
  reset(): void {
    this.calls.length = 0;
    this.queued.clear();
  }

  static handles(cmd: string): cmd is DialogCommand {
    return cmd in defaults;
  }

  show(cmd: DialogCommand, args: Record<string, unknown>): unknown {
    this.calls.push({ cmd, args });
    const next = this.queued.get(cmd)?.shift();
    if (next === undefined) return defaults[cmd];
    return typeof next === 'function' ? (next as (a: Record<string, unknown>) => unknown)(args) : next;
  }
}
