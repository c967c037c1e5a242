#!/usr/bin/env node
// Writes the page's command map (ui/src/commands/map.gen.ts) from the command table that
// mv-command-table dumps from the compiled program: every command's mode, argument object and
// reply type; the records and enumerations those types name, each field with its type, whether
// it is required and how the record writes it; the events with their payloads; and the error
// kinds. A type it cannot express fails the run, naming it: the map never guesses. Shapes that
// the back end writes as JSON of its own (core::DeclaredJson) are taken from
// ui/src/commands/declared.ts by name.
//
// A record has one interface for what the back end writes (keys always written are required,
// `| null` where it writes null) and, when it differs, a second one `<Name>Input` for what it
// reads (only required keys must be sent; an optional field also takes null).
//
//   node tools/command_map.mjs --table <table.json> --out <map.gen.ts>
//
// The file is written only when its text changes, so an unchanged map does not rebuild the page.

import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) {
    console.error(`usage: command_map.mjs --table <table.json> --out <map.gen.ts>`);
    process.exit(2);
  }
  return process.argv[i + 1];
}

const tablePath = option('--table');
const outPath = option('--out');
const declaredPath = join(outPath, '..', 'declared.ts');

class MapError extends Error {}
const fail = (message) => {
  throw new MapError(message);
};

// Splits "a,b<c,d>" at its top-level comma.
function splitTop(text) {
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '<') depth++;
    else if (c === '>') depth--;
    else if (c === ',' && depth === 0) return [text.slice(0, i), text.slice(i + 1)];
  }
  return [text];
}

function generate() {
  const table = JSON.parse(readFileSync(tablePath, 'utf8'));
  const records = new Map(table.records.map((r) => [r.name, r]));
  const enums = new Map(table.enums.map((e) => [e.name, e]));
  const declaredText = existsSync(declaredPath) ? readFileSync(declaredPath, 'utf8') : '';
  const declared = new Set([...declaredText.matchAll(/export\s+(?:interface|type)\s+(\w+)/g)].map((m) => m[1]));
  const imports = new Set();
  const usedEnums = new Set();

  const arrayOf = (ts) => (/^[\w.]+$/.test(ts) ? `${ts}[]` : `Array<${ts}>`);

  // A described type → TS. `name(record)` gives the interface a record is referred to by.
  function ts(desc, where, name) {
    const m = desc.match(/^(\w+)<(.*)>$/);
    if (m) {
      const [, kind, inner] = m;
      switch (kind) {
        case 'optional':
          return `${ts(inner, where, name)} | null`;
        case 'array':
          return arrayOf(ts(inner, where, name));
        case 'map': {
          const [key, value] = splitTop(inner);
          if (key !== 'string' || value === undefined) fail(`${where}: cannot express ${desc}`);
          return `Record<string, ${ts(value, where, name)}>`;
        }
        case 'record':
          if (!records.has(inner)) fail(`${where}: the record ${inner} is not described`);
          return name(inner);
        case 'enum':
          if (!enums.has(inner)) fail(`${where}: the enumeration ${inner} is not described`);
          usedEnums.add(inner);
          return inner;
        case 'declared':
          if (!declared.has(inner)) fail(`${where}: no type ${inner} in declared.ts`);
          imports.add(inner);
          return inner;
      }
      fail(`${where}: unknown type ${desc}`);
    }
    switch (desc) {
      case 'null':
        return 'null';
      case 'string':
        return 'string';
      case 'boolean':
        return 'boolean';
      case 'u32':
      case 'u64':
      case 'i64':
      case 'f64':
      case 'f32':
        return 'number';
      case 'json':
        imports.add('JsonValue');
        return 'JsonValue';
    }
    fail(`${where}: cannot express the type ${desc}`);
  }

  const withoutNull = (desc) => desc.match(/^optional<(.*)>$/)?.[1] ?? desc;

  // What the back end writes: a key left out at times is optional and never null.
  function outLine(r, f, name) {
    const where = `${r.name}.${f.key}`;
    if (f.presence === 'omittable') return `  ${f.key}?: ${ts(withoutNull(f.type), where, name)};`;
    const t = ts(f.type, where, name);
    return `  ${f.key}: ${f.presence === 'nullable' && !f.type.startsWith('optional<') ? `${t} | null` : t};`;
  }
  // What the back end reads: every key but the required ones may be left out.
  function inLine(r, f, name) {
    return `  ${f.key}${f.required ? '' : '?'}: ${ts(f.type, `${r.name}.${f.key}`, name)};`;
  }
  const same = (n) => n;

  // Whether a record's input form differs from its output form, itself or through a record
  // it holds.
  const differs = new Map();
  function inputDiffers(n) {
    if (differs.has(n)) return differs.get(n);
    differs.set(n, false); // a record holding itself: decided by its other fields
    const r = records.get(n);
    let d = r.fields.some((f) => outLine(r, f, same) !== inLine(r, f, same));
    if (!d) {
      for (const f of r.fields)
        for (const m of f.type.matchAll(/record<(\w+)>/g)) if (m[1] !== n && inputDiffers(m[1])) d = true;
    }
    differs.set(n, d);
    return d;
  }
  const inputName = (n) => (inputDiffers(n) ? `${n}Input` : n);

  // Records reached from the arguments need their input form.
  const inputs = new Set();
  function reachInputs(desc) {
    for (const m of desc.matchAll(/record<(\w+)>/g)) {
      if (inputs.has(m[1])) continue;
      inputs.add(m[1]);
      for (const f of records.get(m[1])?.fields ?? []) reachInputs(f.type);
    }
  }

  const commandLines = [];
  for (const c of table.commands) {
    const fields = c.args.map((a) => {
      reachInputs(a.type);
      const t = ts(a.type, `${c.name}.${a.key}`, inputName);
      return `      ${a.key}${a.optional ? '?' : ''}: ${t}${a.optional ? ' | null' : ''};`;
    });
    const args = fields.length ? `{\n${fields.join('\n')}\n    }` : 'Record<string, never>';
    const result = ts(c.result, `${c.name} result`, same);
    commandLines.push(`  ${c.name}: {\n    mode: '${c.mode}';\n    args: ${args};\n    result: ${result};\n  };`);
  }
  const eventLines = table.events.map((e) => `  '${e.name}': ${ts(e.payload, `event ${e.name}`, same)};`);

  const declarations = [];
  for (const r of table.records) {
    const note = r.catchAll ? '// Other keys the record was stored with travel along untyped.\n' : '';
    const lines = r.fields.map((f) => outLine(r, f, same));
    declarations.push(`${note}export interface ${r.name} {\n${lines.join('\n')}\n}`);
    if (inputs.has(r.name) && inputDiffers(r.name)) {
      const inLines = r.fields.map((f) => inLine(r, f, inputName));
      declarations.push(`// ${r.name} as the back end reads it.\nexport interface ${r.name}Input {\n${inLines.join('\n')}\n}`);
    }
  }
  for (const e of table.enums) {
    declarations.push(`export type ${e.name} = ${e.texts.map((t) => `'${t}'`).join(' | ')};`);
  }

  const importList = [...imports].sort();
  return [
    "// Generated by tools/command_map.mjs from the back end's command table (its commands, records,",
    '// events and error kinds); the build writes it before the page is built. Do not edit: the build',
    '// rewrites it, and scripts/test checks that the committed copy is the one the build writes.',
    '',
    importList.length ? `import type { ${importList.join(', ')} } from './declared';\n` : '',
    declarations.join('\n\n'),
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
    '// The events the back end sends, with their payloads.',
    'export interface BackendEvents {',
    ...eventLines,
    '}',
    '',
    'export const backendEvents = [',
    ...table.events.map((e) => `  '${e.name}',`),
    '] as const;',
    'export type BackendEventName = (typeof backendEvents)[number];',
    '',
  ].join('\n');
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
