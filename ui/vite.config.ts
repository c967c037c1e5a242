import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { hookLimitMs, testLimitMs } from './src/testing/waitLimits';

// The build output is embedded into the desktop program; CMake passes --outDir.
export default defineConfig({
  plugins: [react()],
  // Scripts in ASCII, every other character escaped (in strings and names; a few code languages'
  // patterns keep theirs): the web view holds a script with any character past Latin-1 as two
  // bytes a character, and reads it that way, for the page's life.
  esbuild: { charset: 'ascii' },
  build: {
    // The first view loads one entry script and one style sheet; the editor and its code
    // languages come as further scripts of the page's own origin when first used.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1500,
  },
  test: {
    // Pure functions run in Node; component and hook suites opt into a DOM with a
    // "@vitest-environment happy-dom" comment at their top.
    environment: 'node',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    setupFiles: ['src/testing/asyncLimits.ts', 'src/testing/reactActEnvironment.ts'],
    // Scaled for a loaded machine, as every wait of the suites is (src/testing/waitLimits.ts).
    testTimeout: testLimitMs,
    hookTimeout: hookLimitMs,
  },
});
