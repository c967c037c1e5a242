import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { reachesModule } from './reachedModules';

describe('which modules a suite can load', () => {
  const root = mkdtempSync(join(tmpdir(), 'mv-reach-'));
  afterAll(() => rmSync(root, { recursive: true, force: true }));
  const files: Record<string, string> = {
    'a.test.tsx': "import { b } from './b';\nimport type { T } from './types';\n",
    'b.ts': "export { c } from './deep/c';\n",
    'deep/c.tsx': "const lazy = () => import('../views');\n",
    'views/index.ts': "import '../effects';\n",
    'effects.ts': 'export {};\n',
    'types.ts': "import { z } from './typeOnly';\n",
    'typeOnly.ts': 'export const z = 1;\n',
    'alone.test.ts': "import { thing } from 'some-package';\nimport './missing';\n",
    'loop.ts': "import './loop';\n",
  };
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, name)), { recursive: true });
    writeFileSync(join(root, name), text);
  }
  it.each([
    ['a re-export of a static import', 'a.test.tsx', 'deep/c.tsx', true],
    ['a dynamic import, to a folder index', 'a.test.tsx', 'views/index.ts', true],
    ['a side-effect import behind those', 'a.test.tsx', 'effects.ts', true],
    ['a type-only import counts', 'a.test.tsx', 'typeOnly.ts', true],
    ['packages and missing files lead nowhere', 'alone.test.ts', 'effects.ts', false],
    ['a file importing itself ends', 'loop.ts', 'effects.ts', false],
  ])('%s', (_, from, target, reached) => {
    expect(reachesModule(join(root, from), [join(root, 'nowhere.ts'), join(root, target)])).toBe(reached);
  });
});
