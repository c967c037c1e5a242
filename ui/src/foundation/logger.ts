// The page's console logger. Lines below the threshold print nothing; callers start their first
// value with a bracketed tag such as "[Settings]".

export const LOG_LEVELS = { debug: 0, info: 1, warn: 2, error: 3 } as const;

export type LogLevel = keyof typeof LOG_LEVELS;

export const LOG_THRESHOLD: LogLevel = 'warn';

function enabled(level: LogLevel): boolean {
  return LOG_LEVELS[level] >= LOG_LEVELS[LOG_THRESHOLD];
}

export interface Logger {
  debug: (...values: unknown[]) => void;
  info: (...values: unknown[]) => void;
  warn: (...values: unknown[]) => void;
  error: (...values: unknown[]) => void;
}

export const logger: Logger = {
  debug: (...values) => {
    if (enabled('debug')) console.log(...values);
  },
  info: (...values) => {
    if (enabled('info')) console.log(...values);
  },
  warn: (...values) => {
    if (enabled('warn')) console.warn(...values);
  },
  error: (...values) => {
    if (enabled('error')) console.error(...values);
  },
};
