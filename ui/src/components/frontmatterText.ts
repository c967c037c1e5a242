import { LineCounter, isMap, isScalar, parseDocument, Scalar } from 'yaml';

export type FrontmatterKind = 'text' | 'date' | 'datetime' | 'bool' | 'sex' | 'age';

export interface FrontmatterField {
  key: string;
  kind: FrontmatterKind;
  // Leave the key's line out of the text while its value is empty.
  omitWhenEmpty?: boolean;
}

export interface FrontmatterProblem {
  // Line number in the whole editor text, from 1.
  line: number;
  message: string;
}

export interface FrontmatterParse {
  // False when the text lacks its opening or closing "---" line: nothing is taken from it.
  complete: boolean;
  values: Record<string, string>;
  body: string;
  problems: FrontmatterProblem[];
  // How many values were refused (each kept its previous value).
  invalidValues: number;
}

// "---", one "key: value" line per field, "---", a blank line, then the body.
export function buildFrontmatterText(
  schema: readonly FrontmatterField[],
  values: Readonly<Record<string, string>>,
  body: string,
): string {
  const lines = ['---'];
  for (const f of schema) {
    const v = values[f.key] ?? '';
    if (f.omitWhenEmpty && v === '') continue;
    lines.push(`${f.key}: ${v}`);
  }
  lines.push('---', '', body);
  return lines.join('\n');
}

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATETIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/;

function realDate(y: string, m: string, d: string): boolean {
  const date = new Date(Date.UTC(Number(y), Number(m) - 1, Number(d)));
  return date.getUTCFullYear() === Number(y) && date.getUTCMonth() === Number(m) - 1 && date.getUTCDate() === Number(d);
}

// The value as stored for its kind, or the message telling what was expected.
export function checkValue(kind: FrontmatterKind, raw: string): { value: string } | { error: string } {
  const v = raw.trim();
  if (v === '') return { value: '' };
  switch (kind) {
    case 'text':
      return { value: v };
    case 'date': {
      const m = DATE.exec(v);
      return m && realDate(m[1], m[2], m[3]) ? { value: v } : { error: 'expected a date like 2026-07-25' };
    }
    case 'datetime': {
      const m = DATETIME.exec(v);
      const ok = m && realDate(m[1], m[2], m[3]) && Number(m[4]) < 24 && Number(m[5]) < 60 && Number(m[6] ?? 0) < 60;
      return ok ? { value: v } : { error: 'expected a date and time like 2026-07-25T09:30' };
    }
    case 'bool': {
      const l = v.toLowerCase();
      if (l === 'true' || l === 'yes') return { value: 'true' };
      if (l === 'false' || l === 'no') return { value: 'false' };
      return { error: 'expected true or false' };
    }
    case 'sex': {
      const u = v.toUpperCase();
      return u === 'M' || u === 'F' || u === 'X' ? { value: u } : { error: 'expected M, F or X' };
    }
    case 'age':
      return /^\d{1,3}$/.test(v) && Number(v) <= 130
        ? { value: String(Number(v)) }
        : { error: 'expected an age in whole years like 42' };
  }
}

// Reads the editor text back: the front matter between its "---" lines against the schema, and
// the body after the blank line that follows it. A value that is refused keeps its previous
// value; a key that is absent becomes empty.
export function parseFrontmatterText(
  text: string,
  schema: readonly FrontmatterField[],
  previous: Readonly<Record<string, string>>,
): FrontmatterParse {
  const lines = text.split('\n');
  const close = lines[0]?.trim() === '---' ? lines.findIndex((l, i) => i > 0 && l.trim() === '---') : -1;
  if (close < 0) {
    return {
      complete: false,
      values: { ...previous },
      body: '',
      problems: [{ line: 1, message: 'the details must stand between two "---" lines' }],
      invalidValues: 0,
    };
  }
  const rest = lines.slice(close + 1);
  if (rest.length > 0 && rest[0] === '') rest.shift();
  const body = rest.join('\n');

  const yamlText = lines.slice(1, close).join('\n');
  const lineCounter = new LineCounter();
  const doc = parseDocument(yamlText, { lineCounter, prettyErrors: false, uniqueKeys: true, schema: 'core' });
  // Line 1 of the front matter is line 2 of the editor.
  const lineOf = (offset: number) => lineCounter.linePos(offset).line + 1;
  const problems: FrontmatterProblem[] = [];
  const values: Record<string, string> = {};
  for (const f of schema) values[f.key] = '';

  if (doc.errors.length > 0) {
    for (const e of doc.errors) problems.push({ line: lineOf(e.pos[0]), message: firstLine(e.message) });
    // The values cannot be read: all keep what they were.
    return {
      complete: true,
      values: { ...values, ...pick(previous, schema) },
      body,
      problems,
      invalidValues: problems.length,
    };
  }

  const byKey = new Map(schema.map((f) => [f.key, f]));
  let invalid = 0;
  const root = doc.contents;
  if (root !== null && !isMap(root) && !(isScalar(root) && (root.value === null || root.value === ''))) {
    problems.push({ line: 2, message: 'expected one "key: value" per line' });
    return { complete: true, values: { ...values, ...pick(previous, schema) }, body, problems, invalidValues: 1 };
  }
  for (const item of isMap(root) ? root.items : []) {
    const keyNode = item.key;
    const keyText = isScalar(keyNode) ? String(keyNode.value ?? '') : '';
    const keyLine = isScalar(keyNode) && keyNode.range ? lineOf(keyNode.range[0]) : 2;
    const field = byKey.get(keyText);
    if (!field) {
      problems.push({ line: keyLine, message: `unknown key "${keyText}"` });
      continue;
    }
    const node = item.value;
    let raw: string | null;
    if (node === null || node === undefined) raw = '';
    else if (isScalar(node)) raw = scalarText(node, yamlText);
    else raw = null;
    const checked = raw === null ? { error: 'expected a single value' } : checkValue(field.kind, raw);
    if ('error' in checked) {
      problems.push({ line: keyLine, message: checked.error });
      values[field.key] = previous[field.key] ?? '';
      invalid += 1;
    } else {
      values[field.key] = checked.value;
    }
  }
  return { complete: true, values, body, problems, invalidValues: invalid };
}

// The text of a scalar as typed: plain scalars from the source (so "007" or "1e3" stay as they
// are), quoted ones by their value.
function scalarText(node: Scalar, source: string): string {
  if (node.value === null) return '';
  if (node.type === Scalar.PLAIN && node.range) return source.slice(node.range[0], node.range[1]).trim();
  return String(node.value);
}

function pick(values: Readonly<Record<string, string>>, schema: readonly FrontmatterField[]): Record<string, string> {
  const out: Record<string, string> = {};
  for (const f of schema) out[f.key] = values[f.key] ?? '';
  return out;
}

function firstLine(message: string): string {
  return message.split('\n')[0].replace(/ at line \d+, column \d+:?$/, '');
}
