import { transport } from './transport';

// The page's start. Calls whose answers the first screen waits for are sent before the views
// are built, so the back end reads while the page's script is evaluated and its first render
// runs; the first identical call takes the answer that is already under way. Work the first
// rows do not need (the editors' code, font warm-ups, calls that read the whole vault for other
// views) waits until they are painted and a practitioner's first click has been answered.

// Answers asked for early, by their call's text; each is taken once, and those not taken are
// dropped when the start is over, so that no later call is answered from the start.
const early = new Map<string, Promise<unknown>>();
// The values of the early answers that have come in, by their call's text, while not yet taken.
const settled = new Map<string, unknown>();
let startOver: Promise<void> = Promise.resolve();
let over = true;
// Commands that wait for the start's end when called during it.
let later = new Set<string>();

// The time after the first rows are painted during which held work still waits: a click right
// after the rows show is answered before the held work takes the page's thread.
const QUIET_AFTER_ROWS_MS = 500;

const callKey = (cmd: string, args: Record<string, unknown>) => JSON.stringify([cmd, args]);

// Sends `cmd` with `args` now; the page's first call of `cmd` with equal arguments (the same
// keys in the same order) is answered by it.
export function askEarly(cmd: string, args: Record<string, unknown>): void {
  const key = callKey(cmd, args);
  if (early.has(key)) return;
  const answer = transport().call(cmd, args);
  early.set(key, answer);
  answer.then(
    (value) => {
      if (early.get(key) === answer) settled.set(key, value);
    },
    () => undefined, // a failure reaches the call that takes it
  );
}

// Resolves once every early answer asked for has come in (or failed), or after `longestMs`.
export function earlyAnswersIn(longestMs: number): Promise<void> {
  const all = Promise.allSettled([...early.values()]).then(() => undefined);
  return Promise.race([all, new Promise<void>((resolve) => setTimeout(resolve, longestMs))]);
}

// The value of the early answer to this call if it has come in, taken; none otherwise (then the
// call still finds the answer under way).
export function takeSettled(cmd: string, args: Record<string, unknown>): { value: unknown } | undefined {
  const key = callKey(cmd, args);
  if (!settled.has(key)) return undefined;
  const value = settled.get(key);
  settled.delete(key);
  early.delete(key);
  return { value };
}

// The early answer to this call, if one was asked for and not yet taken.
export function takeEarly(cmd: string, args: Record<string, unknown>): Promise<unknown> | undefined {
  const key = callKey(cmd, args);
  const answer = early.get(key);
  if (answer !== undefined) {
    early.delete(key);
    settled.delete(key);
  }
  return answer;
}

// Calls of these commands made during the start are sent when it is over.
export function holdUntilStarted(commands: readonly string[]): void {
  later = new Set(commands);
}

// The call as the start lets it go: the early answer, held until the start is over, or sent now.
export function startCall(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  const answer = takeEarly(cmd, args);
  if (answer !== undefined) return answer;
  if (!over && later.has(cmd)) return startOver.then(() => transport().call(cmd, args));
  return transport().call(cmd, args);
}

// Ends the start a moment after the page's timeline gets the mark `name` (the first painted
// frame of the sidebar's rows), or after `longestMs` at the latest (a start that never paints
// them). Without `name` (no rows to wait for) nothing is held back, and early answers not taken
// go after `longestMs`.
export function endStartAt(name: string | null, longestMs: number): void {
  let release = () => {};
  if (name !== null) {
    over = false;
    startOver = new Promise<void>((resolve) => {
      release = resolve;
    });
  }
  const end = () => {
    clearTimeout(timer);
    early.clear();
    settled.clear();
    over = true;
    release();
  };
  const timer = setTimeout(end, longestMs);
  if (name === null) return;
  if (performance.getEntriesByName(name).length > 0 || typeof PerformanceObserver !== 'function') return end();
  const observer = new PerformanceObserver((list) => {
    if (list.getEntriesByName(name).length === 0) return;
    observer.disconnect();
    setTimeout(end, QUIET_AFTER_ROWS_MS);
  });
  observer.observe({ type: 'mark' });
}

// Whether the start still holds back what the first rows do not need.
export function startHolds(): boolean {
  return !over;
}

// Resolves once the start is over (at once where nothing holds it, as in tests).
export function afterStart(): Promise<void> {
  return startOver;
}
