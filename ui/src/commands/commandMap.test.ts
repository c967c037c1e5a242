import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { scratchFolder } from '../testing/scratchFolder';

// The generator of map.gen.ts, run on a small command table as mv-command-table dumps it:
// one record, one enum, one event.
const script = resolve(dirname(fileURLToPath(import.meta.url)), '../../../tools/command_map.mjs');

const declared = `export type JsonValue = null;\nexport interface Label { text: string }\n`;

// The record as the back end declares it: a required name, a count left out when absent, tags
// left out when empty, a size always written, and other keys kept.
const item = {
  name: 'Item',
  fields: [
    { key: 'name', type: 'string', required: true, presence: 'always' },
    { key: 'count', type: 'optional<u32>', required: false, presence: 'omittable' },
    { key: 'tags', type: 'array<string>', required: false, presence: 'omittable' },
    { key: 'size', type: 'enum<Size>', required: false, presence: 'always' },
  ],
  catchAll: true,
};

function table(type: string) {
  return {
    commands: [
      {
        name: 'save_item',
        mode: 'task',
        args: [
          { key: 'item', type, optional: false },
          { key: 'vaultPath', type: 'string', optional: true },
        ],
        result: 'optional<record<Item>>',
      },
      // A command that answers any JSON value.
      { name: 'ping', mode: 'main-thread', args: [], result: 'json' },
    ],
    records: [item],
    enums: [{ name: 'Size', texts: ['small', 'large'] }],
    declared: [],
    events: [{ name: 'shop-updated', payload: 'null' }],
    errors: ['FileNotFound', 'InternalError'],
  };
}

async function run(type: string): Promise<{ code: number; stderr: string; map: string }> {
  const dir = scratchFolder('mv-map-');
  await mkdir(join(dir, 'out'));
  await writeFile(join(dir, 'out/declared.ts'), declared);
  await writeFile(join(dir, 'table.json'), JSON.stringify(table(type)));
  const out = join(dir, 'out/map.gen.ts');
  const args = [script, '--table', join(dir, 'table.json'), '--out', out];
  const { code, stderr } = await new Promise<{ code: number; stderr: string }>((r) =>
    execFile(process.execPath, args, (err, _stdout, stderr) => r({ code: err ? Number(err.code ?? 1) : 0, stderr })),
  );
  const map = code === 0 ? await readFile(out, 'utf8') : '';
  return { code, stderr, map };
}

describe('the command map generator', () => {
  it('writes records, enums, arguments, error kinds and events from the back end', async () => {
    const { code, map } = await run('array<record<Item>>');
    expect(code).toBe(0);
    expect(map).toContain("export type Size = 'small' | 'large';");
    // What the back end writes: the keys always written are required, the others never null.
    expect(map).toContain(
      'export interface Item {\n  name: string;\n  count?: number;\n  tags?: string[];\n  size: Size;\n}',
    );
    // What it reads: only the required key must be sent, an optional field also takes null.
    expect(map).toContain(
      'export interface ItemInput {\n  name: string;\n  count?: number | null;\n  tags?: string[];\n  size?: Size;\n}',
    );
    expect(map).toContain(
      "  save_item: {\n    mode: 'task';\n    args: {\n      item: ItemInput[];\n      vaultPath?: string | null;\n    };\n    result: Item | null;\n  };",
    );
    expect(map).toContain(
      "  ping: {\n    mode: 'main-thread';\n    args: Record<string, never>;\n    result: JsonValue;\n  };",
    );
    expect(map).toContain("export type Result<C extends CommandName> = CommandMap[C]['result'];");
    expect(map).toContain("export const errorKinds = [\n  'FileNotFound',\n  'InternalError',\n] as const;");
    expect(map).toContain("export const backendEvents = [\n  'shop-updated',\n] as const;");
  });

  it('takes the shapes the back end declares by name from the hand declarations', async () => {
    const { code, map } = await run('declared<Label>');
    expect(code).toBe(0);
    expect(map).toMatch(/^import type \{ [\w, ]*\bLabel\b[\w, ]* \} from '\.\/declared';$/m);
    expect(map).toContain('      item: Label;');
  });

  it('refuses a type it cannot express, naming the command and key', async () => {
    for (const [type, message] of [
      ['record<Basket>', 'save_item.item: the record Basket is not described'],
      ['declared<Basket>', 'save_item.item: no type Basket in declared.ts'],
      ['map<u32,string>', 'save_item.item: cannot express map<u32,string>'],
    ]) {
      const { code, stderr } = await run(type);
      expect(code, type).toBe(1);
      expect(stderr).toContain(message);
    }
  });
});
