/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      // The platform's sans-serif face first: the usual stack's first names (ui-sans-serif, then
      // system-ui) are faces this window has to look up before its first frame can be laid out,
      // to end on the same face. The colour emoji faces stay for the glyphs it lacks.
      fontFamily: {
        sans: ['sans-serif', '"Apple Color Emoji"', '"Segoe UI Emoji"', '"Segoe UI Symbol"', '"Noto Color Emoji"'],
      },
    },
  },
  // The defaults of the transform, filter, ring and shadow utilities (some fifty variables) are
  // set on the elements that use those utilities, not on every element and pseudo-element.
  experimental: { optimizeUniversalDefaults: true },
  plugins: [],
};
