// The page's guard rails: TypeScript's and React's rules, accessibility, and the folder layers.
import js from '@eslint/js';
import jsxA11y from 'eslint-plugin-jsx-a11y';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The folders of src/, top first. A folder imports only from the folders below it; the view
// folders (those sharing a level) do not import one another, the root composes them.
const levels = [
  ['app'],
  ['vault'],
  ['settings', 'library', 'cloud'],
  ['dossier', 'calendar', 'time', 'journal'],
  ['components'],
  ['hooks'],
  ['foundation'],
  ['commands'],
  ['shell'],
];
const views = levels.slice(1, 4).flat();

// An import that climbs out of its folder and enters `folder` (sub-folder names never repeat a
// top folder's name, so the relative path alone tells where it lands).
const into = (folder) => `^(\\.\\./)+${folder}(/|$)`;

function layerRule(folder, level) {
  const above = levels.slice(0, level + 1).flat();
  const barred = [...new Set(views.includes(folder) ? [...above, ...views] : above)].filter((f) => f !== folder);
  const patterns = barred.map((f) => ({
    regex: into(f),
    message:
      views.includes(folder) && views.includes(f)
        ? `Views do not import one another; the app composes them (${folder} → ${f}).`
        : `"${folder}" sits below "${f}" and does not import from it.`,
  }));
  patterns.push({ regex: into('testing'), message: 'Test support is for tests only.' });
  if (views.includes(folder)) {
    patterns.push({
      regex: into('shell'),
      importNames: ['invoke'],
      message: 'Views reach the back end through hooks or commands/, never invoke.',
    });
    patterns.push({
      regex: `${into('shell')}invoke$`,
      message: 'Views reach the back end through hooks or commands/, never invoke.',
    });
  }
  return {
    files: [`src/${folder}/**/*.{ts,tsx}`],
    ignores: ['src/**/*.test.{ts,tsx}'],
    rules: { 'no-restricted-imports': ['error', { patterns }] },
  };
}

const storageMessage = 'Stored settings go through foundation/storage.ts.';

// A <button> whose one child is an icon, with no text beside it: a self-closing component (alone
// in a button, that is an icon) or a choice between two. The choice is matched through attribute
// paths, since a two-step child selector inside :has finds nothing.
const iconOnlyButton = [
  "JSXElement[openingElement.name.name='button']",
  ':not(:has(> JSXText[value=/\\S/]))',
  ':not(:has(> :not(JSXText) ~ :not(JSXText)))',
].join('');
const iconElement = (at) =>
  `[${at}type='JSXElement'][${at}openingElement.selfClosing=true][${at}openingElement.name.name=/^[A-Z]/]`;
const iconButtonMessage =
  'A button holding only an icon is an IconButton (components/IconButton.tsx): it gives the title, the accessible name and type="button".';
const iconButtonRules = [
  { selector: `${iconOnlyButton}:has(> JSXElement${iconElement('')})`, message: iconButtonMessage },
  {
    selector: `${iconOnlyButton}:has(> JSXExpressionContainer${iconElement('expression.consequent.')}${iconElement('expression.alternate.')})`,
    message: iconButtonMessage,
  },
];

// A "YYYY-MM-DD" key is the local date; the UTC date of toISOString() is the day before or after
// near midnight, and a key put together from the parts by hand is a copy of localDateKey.
const dateKeyMessage = 'A local "YYYY-MM-DD" date comes from localDateKey (foundation/calendarDates.ts).';
const dateKeyRules = [
  "CallExpression[callee.property.name=/^(slice|substring)$/][callee.object.callee.property.name='toISOString']",
  "MemberExpression[object.callee.property.name='split'][object.callee.object.callee.property.name='toISOString']",
  [
    'TemplateLiteral',
    ":has(CallExpression[callee.property.name='getFullYear'])",
    ":has(CallExpression[callee.property.name='getMonth'])",
    ":has(CallExpression[callee.property.name='getDate'])",
  ].join(''),
].map((selector) => ({ selector, message: dateKeyMessage }));

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  jsxA11y.flatConfigs.recommended,
  {
    rules: {
      // Components that take `autoFocus` decide themselves where the focus goes.
      'jsx-a11y/no-autofocus': ['error', { ignoreNonDOM: true }],
      // Our pickers render a labelled control of their own inside a <label>.
      'jsx-a11y/label-has-associated-control': ['error', { controlComponents: ['SearchableSelect'], depth: 3 }],
    },
  },
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.browser },
    },
  },
  {
    // Rules that need the types: the TypeScript project answers for every source file.
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname } },
    rules: { '@typescript-eslint/no-unnecessary-type-assertion': 'error' },
  },
  {
    files: ['*.{js,ts}', 'src/testing/**', 'src/**/*.test.{ts,tsx}', 'src/**/*.typecheck.ts'],
    languageOptions: { globals: { ...globals.node } },
  },
  ...levels.flatMap((group, level) => group.map((folder) => layerRule(folder, level))),
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/foundation/storage.ts', 'src/**/*.test.{ts,tsx}', 'src/testing/**'],
    rules: {
      'no-restricted-globals': ['error', { name: 'localStorage', message: storageMessage }],
      'no-restricted-properties': [
        'error',
        { object: 'window', property: 'localStorage', message: storageMessage },
        { object: 'globalThis', property: 'localStorage', message: storageMessage },
      ],
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/foundation/calendarDates.ts'],
    rules: { 'no-restricted-syntax': ['error', ...iconButtonRules, ...dateKeyRules] },
  },
);
