// Whether a source file of the page can load one of some modules: its relative imports (static,
// dynamic and re-exports), followed through the source tree. It errs on the side of yes: a
// type-only import counts as a load.
import { readFileSync, statSync } from 'node:fs';
import { dirname, resolve } from 'node:path';

const importPattern =
  /(?:import|export)\s[^'"]*?from\s*['"](\.{1,2}\/[^'"]+)['"]|import\(\s*['"](\.{1,2}\/[^'"]+)['"]\s*\)|import\s+['"](\.{1,2}\/[^'"]+)['"]/g;
const candidates = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'];

const isFile = (path: string) => {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
};

function importsOf(file: string): string[] {
  const found: string[] = [];
  for (const match of readFileSync(file, 'utf8').matchAll(importPattern)) {
    const base = resolve(dirname(file), match[1] ?? match[2] ?? match[3]);
    const path = candidates.map((ending) => base + ending).find(isFile);
    if (path !== undefined) found.push(path);
  }
  return found;
}

// Whether `file` (an absolute path) reaches any of `targets` (absolute paths).
export function reachesModule(file: string, targets: readonly string[]): boolean {
  const wanted = new Set(targets);
  const seen = new Set([file]);
  const waiting = [file];
  for (let next = waiting.pop(); next !== undefined; next = waiting.pop()) {
    for (const path of importsOf(next)) {
      if (wanted.has(path)) return true;
      if (!seen.has(path)) {
        seen.add(path);
        waiting.push(path);
      }
    }
  }
  return false;
}
