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
  plugins: [],
};
