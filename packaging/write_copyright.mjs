// Writes the package's copyright file (machine-readable Debian format): the program's own
// terms, then every component compiled or bundled into the two programs with its copyright
// holders and licence. The page's components are the packages that its lock file installs for
// running (not for building or testing), read from the installed node_modules; a package of type
// declarations only is left out, as nothing of it reaches the page. A licence this file has no
// text for stops the build, so that a new component cannot slip in unlisted.
//
//   node write_copyright.mjs --ui <ui folder> --out <file>
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const args = Object.fromEntries(
  process.argv
    .slice(2)
    .reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
if (!args.ui || !args.out) {
  console.error('usage: node write_copyright.mjs --ui <ui folder> --out <file>');
  process.exit(2);
}

// Licence texts by their names in the copyright format; npm's "MIT" is the format's "Expat".
const licences = {
  Expat: `Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.`,
  ISC: `Permission to use, copy, modify, and/or distribute this software for any
purpose with or without fee is hereby granted, provided that the above
copyright notice and this permission notice appear in all copies.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES
WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.`,
  proprietary: `All rights reserved by torvexa.`,
};
const npmNames = { MIT: 'Expat', ISC: 'ISC' };

// The "Copyright …" lines of a package's licence file, else its author.
function holders(folder, pkg) {
  const file = readdirSync(folder).find((f) => /^licen[cs]e(\.|$)/i.test(f));
  const lines = file
    ? readFileSync(join(folder, file), 'utf8')
        .split('\n')
        .map((l) => l.trim())
        .filter((l) => /^copyright\b/i.test(l) && !/notice/i.test(l))
        .map((l) => l.replace(/^copyright\s*(\(c\)|©)?\s*/i, ''))
    : [];
  if (lines.length > 0) return lines;
  const author = typeof pkg.author === 'string' ? pkg.author : pkg.author?.name;
  if (author) return [author];
  throw new Error(`${pkg.name}: no copyright holder in its licence file or package.json`);
}

const typesOnly = (pkg) =>
  pkg.name.startsWith('@types/') || (!pkg.main && !pkg.module && !pkg.exports && Boolean(pkg.types ?? pkg.typings));

const lock = JSON.parse(readFileSync(join(args.ui, 'package-lock.json'), 'utf8'));
const components = [];
for (const [path, entry] of Object.entries(lock.packages)) {
  if (path === '' || entry.dev || entry.optional) continue;
  const folder = join(args.ui, path);
  if (!existsSync(join(folder, 'package.json'))) throw new Error(`${path} is not installed (run scripts/setup)`);
  const pkg = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  if (typesOnly(pkg)) continue;
  components.push({ folder, pkg, licence: entry.license ?? pkg.license });
}
// The page's style sheet holds the CSS framework's base styles.
{
  const folder = join(args.ui, 'node_modules', 'tailwindcss');
  const pkg = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  components.push({ folder, pkg, licence: pkg.license });
}

const paragraphs = [
  `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Mavrel Vuvod
Upstream-Contact: torvexa <support@torvexa.com>
Source: https://mavrel.torvexa.com`,
  `Files: *
Copyright: 2026 torvexa
License: proprietary`,
  // Compiled into both programs (a header-only library).
  `Files: nlohmann/*
Copyright: 2013-2022 Niels Lohmann
License: Expat
Comment: nlohmann-json, the JSON library, compiled into both programs.`,
];
const used = new Set(['proprietary', 'Expat']);
components.sort((a, b) => a.pkg.name.localeCompare(b.pkg.name));
for (const { folder, pkg, licence } of components) {
  const name = npmNames[licence];
  if (!name) throw new Error(`${pkg.name}: no licence text for "${licence}" in write_copyright.mjs`);
  used.add(name);
  const copyright = holders(folder, pkg)
    .map((h, i) => (i === 0 ? h : ` ${h}`))
    .join('\n');
  paragraphs.push(`Files: ui/node_modules/${pkg.name}/*
Copyright: ${copyright}
License: ${name}
Comment: ${pkg.name} ${pkg.version}, part of the page embedded in mavrel-vuvod.`);
}
for (const name of Object.keys(licences).filter((n) => used.has(n))) {
  const body = licences[name]
    .split('\n')
    .map((l) => (l === '' ? ' .' : ` ${l}`))
    .join('\n');
  paragraphs.push(`License: ${name}\n${body}`);
}
writeFileSync(args.out, paragraphs.join('\n\n') + '\n');
