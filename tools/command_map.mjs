#!/usr/bin/env node
// Writes the page's command map (ui/src/commands/map.gen.ts) from the back end itself:
//   - the command table as mv-command-table dumps it (names, modes, parameter keys and types),
//   - the record declarations: every `record_spec()` of src/ (field keys in order, required or
//     not, write rules) with the member types of the record's struct, and the enum texts,
//   - the error kinds (from the table dump) and the names of the events the back end emits.
// A parameter or field whose type it cannot express fails the run, naming it: the map never
// guesses. Types the record framework does not describe (records with their own JSON reader)
// are taken from ui/src/commands/declared.ts by name.
//
//   node tools/command_map.mjs --table <table.json> --src <repo>/src --out <map.gen.ts>
//
// The file is written only when its text changes, so an unchanged map does not rebuild the page.

import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) {
    console.error(`usage: command_map.mjs --table <table.json> --src <src folder> --out <map.gen.ts>`);
    process.exit(2);
  }
  return process.argv[i + 1];
}

const tablePath = option('--table');
const srcRoot = option('--src');
const outPath = option('--out');
const declaredPath = join(outPath, '..', 'declared.ts');

class MapError extends Error {}
const fail = (message) => {
  throw new MapError(message);
};

// ---- Source reading ------------------------------------------------------------------------

function walk(dir, out = []) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (/\.(h|cpp)$/.test(e.name)) out.push(p);
  }
  return out.sort();
}

// Comments and string contents matter to the readers below only as far as braces go: comments
// are removed, strings kept (keys are string literals).
function stripComments(text) {
  let out = '';
  for (let i = 0; i < text.length; ) {
    const c = text[i];
    if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === '\\' ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else if (text.startsWith('//', i)) {
      while (i < text.length && text[i] !== '\n') i++;
    } else if (text.startsWith('/*', i)) {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 2;
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

// The text between the brace at `open` and its partner (strings skipped).
function braced(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    const c = text[i];
    if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === '\\' ? 2 : 1;
      i = j;
    } else if (c === '{') depth++;
    else if (c === '}' && --depth === 0) return text.slice(open + 1, i);
  }
  fail('unbalanced braces');
}

// Splits at a separator outside <>, (), {} and [].
function splitTop(text, sep) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if ('<({['.includes(c)) depth++;
    else if ('>)}]'.includes(c)) depth--;
    else if (c === sep && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

const files = walk(srcRoot).map((path) => ({ path, text: stripComments(readFileSync(path, 'utf8')) }));

// Structs: simple name → [{ file, members: Map(name → C++ type) }].
const structs = new Map();
for (const f of files) {
  for (const m of f.text.matchAll(/\bstruct\s+(\w+)\s*(?:final\s*)?\{/g)) {
    const body = braced(f.text, m.index + m[0].length - 1);
    const members = new Map();
    for (let stmt of splitTop(body, ';')) {
      stmt = stmt.replace(/\s+/g, ' ').trim();
      if (!stmt || stmt.includes('(') || /^(static|using|friend|template|struct|enum|public|private)\b/.test(stmt)) continue;
      // Cut the initialiser ("= x" or "{x}") at the top level.
      let depth = 0;
      let cut = stmt.length;
      for (let i = 0; i < stmt.length; i++) {
        const c = stmt[i];
        if (c === '<') depth++;
        else if (c === '>') depth--;
        else if (depth === 0 && (c === '=' || c === '{')) {
          cut = i;
          break;
        }
      }
      const decl = stmt.slice(0, cut).trim();
      const name = decl.match(/(\w+)$/)?.[1];
      if (!name) continue;
      members.set(name, decl.slice(0, decl.length - name.length).trim());
    }
    const list = structs.get(m[1]) ?? [];
    list.push({ file: f.path, members });
    structs.set(m[1], list);
  }
}

// Enum texts: simple enum name → texts.
const enums = new Map();
for (const f of files) {
  for (const m of f.text.matchAll(/EnumTexts<\s*([\w:]+)\s*>\s*\{\s*static\s+constexpr\s+std::string_view\s+texts\[\]\s*=\s*\{([^}]*)\}/g)) {
    const name = m[1].split('::').at(-1);
    const texts = [...m[2].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((t) => t[1]);
    if (enums.has(name) && enums.get(name).join() !== texts.join()) fail(`enum ${name} has two different text tables`);
    enums.set(name, texts);
  }
}

// Record specs: struct name → { name, absent, fields: [{ key, member, required, rule }] }, or
// { skipped: reason } for specs this reader does not follow (custom fields, built by helpers).
const records = new Map();
for (const f of files) {
  for (const m of f.text.matchAll(/Record<\s*\w+\s*>\s*&\s*(\w+)::record_spec\(\)\s*\{/g)) {
    const struct = m[1];
    const body = braced(f.text, m.index + m[0].length - 1);
    const head = body.match(/Record<\s*\w+\s*>\s*\(\s*"(\w+)"\s*(?:,\s*core::Absent::(\w+)\s*)?\)/);
    if (!head) {
      records.set(struct, { skipped: 'its spec is built by a helper' });
      continue;
    }
    if (/\.custom\s*\(/.test(body)) {
      records.set(struct, { skipped: 'it has custom fields' });
      continue;
    }
    const fields = [];
    let catchAll = false;
    for (const c of body.slice(head.index + head[0].length).matchAll(/\.(\w+)\s*\(([^()]*)\)/g)) {
      const [, call, inner] = c;
      if (call === 'required' || call === 'field') {
        const a = inner.match(/^\s*"([^"]+)"\s*,\s*&\s*\w+::(\w+)\s*$/);
        if (!a) fail(`${relative(srcRoot, f.path)}: cannot read .${call}(${inner}) of ${struct}`);
        fields.push({ key: a[1], member: a[2], required: call === 'required', rule: 'default' });
      } else if (call === 'omit_when_empty' || call === 'only_when_true' || call === 'omit_when_absent' || call === 'null_when_absent') {
        if (!fields.length) fail(`${struct}: .${call}() before any field`);
        fields.at(-1).rule = call;
      } else if (call === 'catch_all') {
        catchAll = true;
      } else if (call !== 'empty_document_as_mapping' && call !== 'yaml_mapping_only' && call !== 'json_object_only' &&
        call !== 'yaml_null_as_absent' && call !== 'json_lenient' && call !== 'alias' && call !== 'json_skip_bad_items') {
        fail(`${relative(srcRoot, f.path)}: unknown record builder call .${call}() in ${struct}`);
      }
    }
    records.set(struct, { name: head[1], absent: head[2] ?? 'Null', fields, catchAll, file: f.path });
  }
}

// Event names: string literals or named constants given to an emit call, outside the shell
// (whose own events, such as the drop events, are not the back end's).
const constants = new Map();
for (const f of files) {
  for (const m of f.text.matchAll(/constexpr\s+(?:const\s+char\s*\*|std::string_view)\s+(k\w+)\s*=\s*"([^"]*)"/g)) {
    const prev = constants.get(m[1]);
    constants.set(m[1], prev === undefined || prev === m[2] ? m[2] : null);
  }
}
const eventNames = new Set();
for (const f of files) {
  if (relative(srcRoot, f.path).startsWith('shell/')) continue;
  for (const m of f.text.matchAll(/\bemit\s*\(\s*(?:"([^"]+)"|(k\w+))/g)) {
    const name = m[1] ?? constants.get(m[2]);
    if (!name) fail(`${relative(srcRoot, f.path)}: the event constant ${m[2]} has no single value`);
    eventNames.add(name);
  }
}

// ---- Types -----------------------------------------------------------------------------------

const declaredText = existsSync(declaredPath) ? readFileSync(declaredPath, 'utf8') : '';
const declared = new Set([...declaredText.matchAll(/export\s+(?:interface|type)\s+(\w+)/g)].map((m) => m[1]));
const usedDeclared = new Set();
const emitted = new Map(); // TS name → declaration text
const emitting = new Set();

function declaredType(name, where) {
  if (!declared.has(name)) fail(`${where}: no type for ${name} (not a record of the record framework, not in declared.ts)`);
  usedDeclared.add(name);
  return name;
}

function recordType(structName, where) {
  const r = records.get(structName);
  if (!r) return null;
  if (r.skipped) fail(`${where}: record ${structName} cannot be described (${r.skipped})`);
  if (emitted.has(r.name) || emitting.has(r.name)) return r.name;
  emitting.add(r.name);
  const candidates = (structs.get(structName) ?? []).filter((s) => r.fields.every((fl) => s.members.has(fl.member)));
  if (candidates.length !== 1) fail(`${where}: the struct of record ${structName} is not found once`);
  const members = candidates[0].members;
  const lines = [];
  for (const fl of r.fields) {
    const t = cppToTs(members.get(fl.member), `${structName}::${fl.member}`);
    // Required keys are always there; every other key may be left out when sending, and is
    // left out or null when received, as the field's rules say.
    const optionalKey = !fl.required;
    lines.push(`  ${fl.key}${optionalKey ? '?' : ''}: ${t.ts}${t.optional ? ' | null' : ''};`);
  }
  const note = r.catchAll ? '// Other keys the record was stored with travel along untyped.\n' : '';
  emitted.set(r.name, `${note}export interface ${r.name} {\n${lines.join('\n')}\n}`);
  emitting.delete(r.name);
  return r.name;
}

function enumType(name) {
  const texts = enums.get(name);
  if (!texts) return null;
  if (!emitted.has(name)) emitted.set(name, `export type ${name} = ${texts.map((t) => `'${t}'`).join(' | ')};`);
  return name;
}

function arrayOf(ts) {
  return /^[\w.]+$/.test(ts) ? `${ts}[]` : `Array<${ts}>`;
}

// A C++ member type → { ts, optional }.
function cppToTs(cpp, where) {
  const t = cpp.replace(/\s+/g, '').replace(/^const/, '');
  let m = t.match(/^std::optional<(.*)>$/);
  if (m) return { ts: cppToTs(m[1], where).ts, optional: true };
  m = t.match(/^std::vector<(.*)>$/);
  if (m) return { ts: arrayOf(cppToTs(m[1], where).ts), optional: false };
  m = t.match(/^std::map<std::string,(.*)>$/);
  if (m) return { ts: `Record<string, ${cppToTs(m[1], where).ts}>`, optional: false };
  switch (t) {
    case 'std::string':
      return { ts: 'string', optional: false };
    case 'bool':
      return { ts: 'boolean', optional: false };
    case 'std::uint16_t':
    case 'std::uint32_t':
    case 'std::uint64_t':
    case 'std::int32_t':
    case 'std::int64_t':
    case 'int':
    case 'unsigned':
    case 'double':
    case 'float':
      return { ts: 'number', optional: false };
    case 'core::Value':
    case 'Value':
    case 'nlohmann::json':
      usedDeclared.add('JsonValue');
      return { ts: 'JsonValue', optional: false };
  }
  const name = t.split('::').at(-1);
  if (!/^\w+$/.test(name)) fail(`${where}: cannot express the C++ type ${cpp}`);
  return { ts: recordType(name, where) ?? enumType(name) ?? declaredType(name, where), optional: false };
}

// A parameter type of the table dump → TS.
function argToTs(desc, where) {
  let m = desc.match(/^array<(.*)>$/);
  if (m) return arrayOf(argToTs(m[1], where));
  m = desc.match(/^class<(.*)>$/);
  if (m) {
    const name = m[1].split('::').at(-1);
    return recordType(name, where) ?? declaredType(name, where);
  }
  switch (desc) {
    case 'string':
      return 'string';
    case 'boolean':
      return 'boolean';
    case 'u32':
    case 'i64':
    case 'f64':
      return 'number';
    case 'json':
      usedDeclared.add('JsonValue');
      return 'JsonValue';
    case 'map<string,string>':
      return 'Record<string, string>';
  }
  fail(`${where}: unknown parameter type ${desc}`);
}

// A result type of the table dump → TS ("null", "optional<…>", "map<string,…>", "u64" and
// the parameter types).
function resultToTs(desc, where) {
  if (desc === 'null') return 'null';
  if (desc === 'u64') return 'number';
  let m = desc.match(/^optional<(.*)>$/);
  if (m) return `${resultToTs(m[1], where)} | null`;
  m = desc.match(/^array<(.*)>$/);
  if (m) return arrayOf(resultToTs(m[1], where));
  m = desc.match(/^map<string,(.*)>$/);
  if (m && m[1] !== 'string') return `Record<string, ${resultToTs(m[1], where)}>`;
  return argToTs(desc, where);
}

// ---- The map ----------------------------------------------------------------------------------

function generate() {
  const table = JSON.parse(readFileSync(tablePath, 'utf8'));
  const commandLines = [];
  for (const c of table.commands) {
    const fields = c.args.map((a) => `      ${a.key}${a.optional ? '?' : ''}: ${argToTs(a.type, `${c.name}.${a.key}`)}${a.optional ? ' | null' : ''};`);
    const args = fields.length ? `{\n${fields.join('\n')}\n    }` : 'Record<string, never>';
    const result = resultToTs(c.result ?? 'json', `${c.name} result`);
    commandLines.push(`  ${c.name}: {\n    mode: '${c.mode}';\n    args: ${args};\n    result: ${result};\n  };`);
  }
  // Every record of the vault, also those only results carry.
  for (const [struct, r] of [...records].sort(([a], [b]) => a.localeCompare(b))) {
    if (!r.skipped) recordType(struct, `record ${struct}`);
  }
  const imports = [...usedDeclared].sort();
  const out = [
    "// Generated by tools/command_map.mjs from the back end's command table, its records, error",
    '// kinds and events; the build writes it before the page is built. Do not edit: the build rewrites it,',
    '// and scripts/test checks that the committed copy is the one the build writes.',
    '',
    imports.length ? `import type { ${imports.join(', ')} } from './declared';\n` : '',
    [...emitted.values()].join('\n\n'),
    '',
    '// Every command: how it runs, its argument object (optional keys may also be null) and its result.',
    'export interface CommandMap {',
    ...commandLines,
    '}',
    '',
    'export type CommandName = keyof CommandMap;',
    "export type Args<C extends CommandName> = CommandMap[C]['args'];",
    "export type Result<C extends CommandName> = CommandMap[C]['result'];",
    '',
    'export const errorKinds = [',
    ...table.errors.map((e) => `  '${e}',`),
    '] as const;',
    'export type ErrorKind = (typeof errorKinds)[number];',
    '',
    'export const backendEvents = [',
    ...[...eventNames].sort().map((e) => `  '${e}',`),
    '] as const;',
    'export type BackendEventName = (typeof backendEvents)[number];',
    '',
  ].join('\n');
  return out;
}

try {
  const text = generate();
  const old = existsSync(outPath) ? readFileSync(outPath, 'utf8') : null;
  if (old !== text) writeFileSync(outPath, text);
} catch (e) {
  if (e instanceof MapError) {
    console.error(`command_map: ${e.message}`);
    process.exit(1);
  }
  throw e;
}
