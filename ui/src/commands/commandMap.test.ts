import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

// The generator of map.gen.ts, run on a small back end: one record, one enum, one event.
const script = resolve(dirname(fileURLToPath(import.meta.url)), '../../../tools/command_map.mjs');

const header = `
namespace mv::shop {
enum class Size { Small, Large };
}
template <>
struct mv::core::EnumTexts<mv::shop::Size> {
  static constexpr std::string_view texts[] = {"small", "large"};
};
namespace mv::shop {
struct Item {
  std::string name;                      // the item's name
  std::optional<std::uint32_t> count;
  std::vector<std::string> tags{"new"};
  Size size = Size::Small;
  std::map<std::string, core::Value> extra;
  bool operator==(const Item&) const = default;
  static const core::Record<Item>& record_spec();
};
}`;

const source = `
constexpr const char* kShopEvent = "shop-updated";
const core::Record<Item>& Item::record_spec() {
  static const auto spec = core::Record<Item>("Item", core::Absent::Omit)
      .required("name", &Item::name)
      .field("count", &Item::count)
      .field("tags", &Item::tags).omit_when_empty()
      .field("size", &Item::size)
      .catch_all(&Item::extra);
  return spec;
}
void f(const App& app) { app.emit(kShopEvent, nullptr); }`;

const declared = `export type JsonValue = null;\nexport interface Label { text: string }\n`;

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
        result: 'optional<class<mv::shop::Item>>',
      },
      // A command whose result the table does not type is typed as any JSON value.
      { name: 'ping', mode: 'main-thread', args: [] },
    ],
    errors: ['FileNotFound', 'InternalError'],
  };
}

let dir: string | undefined;
afterEach(async () => {
  if (dir) await rm(dir, { recursive: true, force: true });
  dir = undefined;
});

async function run(type: string): Promise<{ code: number; stderr: string; map: string }> {
  dir = await mkdtemp(join(tmpdir(), 'mv-map-'));
  await mkdir(join(dir, 'src/shop'), { recursive: true });
  await mkdir(join(dir, 'out'));
  await writeFile(join(dir, 'src/shop/item.h'), header);
  await writeFile(join(dir, 'src/shop/item.cpp'), source);
  await writeFile(join(dir, 'out/declared.ts'), declared);
  await writeFile(join(dir, 'table.json'), JSON.stringify(table(type)));
  const out = join(dir, 'out/map.gen.ts');
  const args = [script, '--table', join(dir, 'table.json'), '--src', join(dir, 'src'), '--out', out];
  const { code, stderr } = await new Promise<{ code: number; stderr: string }>((r) =>
    execFile(process.execPath, args, (err, _stdout, stderr) => r({ code: err ? Number(err.code ?? 1) : 0, stderr })),
  );
  const map = code === 0 ? await readFile(out, 'utf8') : '';
  return { code, stderr, map };
}

describe('the command map generator', () => {
  it('writes records, enums, arguments, error kinds and events from the back end', async () => {
    const { code, map } = await run('array<class<mv::shop::Item>>');
    expect(code).toBe(0);
    expect(map).toContain("export type Size = 'small' | 'large';");
    expect(map).toContain(
      'export interface Item {\n  name: string;\n  count?: number | null;\n  tags?: string[];\n  size?: Size;\n}',
    );
    expect(map).toContain(
      "  save_item: {\n    mode: 'task';\n    args: {\n      item: Item[];\n      vaultPath?: string | null;\n    };\n    result: Item | null;\n  };",
    );
    expect(map).toContain(
      "  ping: {\n    mode: 'main-thread';\n    args: Record<string, never>;\n    result: JsonValue;\n  };",
    );
    expect(map).toContain("export type Result<C extends CommandName> = CommandMap[C]['result'];");
    expect(map).toContain("export const errorKinds = [\n  'FileNotFound',\n  'InternalError',\n] as const;");
    expect(map).toContain("export const backendEvents = [\n  'shop-updated',\n] as const;");
  });

  it('takes types the records do not describe from the hand declarations', async () => {
    const { code, map } = await run('class<mv::shop::Label>');
    expect(code).toBe(0);
    expect(map).toMatch(/^import type \{ [\w, ]*\bLabel\b[\w, ]* \} from '\.\/declared';$/m);
    expect(map).toContain('      item: Label;');
  });

  it('refuses a type it cannot express, naming the command and key', async () => {
    const { code, stderr } = await run('class<mv::shop::Basket>');
    expect(code).toBe(1);
    expect(stderr).toContain('save_item.item: no type for Basket');
  });
});
