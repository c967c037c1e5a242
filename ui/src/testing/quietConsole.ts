import { onTestFinished, vi } from 'vitest';

// Takes what the page writes to the console at `level` during the current test (a failure the
// test provokes on purpose) off the test output; the spy holds the calls for the test to check.
export function quietConsole(level: 'error' | 'warn') {
  const spy = vi.spyOn(console, level).mockImplementation(() => undefined);
  onTestFinished(() => spy.mockRestore());
  return spy;
}
