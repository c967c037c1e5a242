import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The build output is embedded into the desktop program; CMake passes --outDir.
export default defineConfig({
  plugins: [react()],
  build: {
    // One script bundle and one style sheet: the program's content-security policy lists the
    // hash of exactly that bundle.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
  test: {
    // Pure functions run in Node; component and hook suites opt into a DOM with a
    // "@vitest-environment happy-dom" comment at their top.
    environment: 'node',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    testTimeout: 20000,
    hookTimeout: 30000,
  },
});
