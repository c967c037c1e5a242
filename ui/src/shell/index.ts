// The page's side of the bridge to the desktop program.
export { invoke, invokeAddress, invokeBytes } from './invoke';
export { listen, unlisten } from './event';
export type { EventHandler, ShellEvent, UnlistenFn } from './event';
export { bytesStream, recordingSender, setTransport } from './transport';
export { afterStart, askEarly, earlyAnswersIn, endStartAt, holdUntilStarted, startHolds, takeSettled } from './startup';
export type { Transport } from './transport';
export * as dialog from './dialog';
export { alert, confirm } from './dialog';
export * as opener from './opener';
export * as path from './path';
export { getName, getVersion, restart } from './app';
