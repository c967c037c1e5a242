import type { FrontmatterValue, ParsedTemplateFrontmatter, Template, TemplateFrontmatter } from './types';

// The small front-matter block a library template may begin with: "---", lines of a key, a colon
// and a value, "---".

function splitBlock(content: string): { lines: string[]; body: string } | null {
  if (!content.startsWith('---')) return null;
  const all = content.split('\n');
  if (all[0].trim() !== '---') return null;
  const close = all.findIndex((line, index) => index > 0 && line.trim() === '---');
  if (close < 0) return null;
  return { lines: all.slice(1, close), body: all.slice(close + 1).join('\n') };
}

function unquote(text: string): string {
  if (text.length >= 2) {
    const first = text[0];
    if ((first === '"' || first === "'") && text[text.length - 1] === first) return text.slice(1, -1);
  }
  return text;
}

function parseValue(raw: string): FrontmatterValue {
  const value = raw.trim();
  if (value.startsWith('[') && value.endsWith(']')) {
    const inner = value.slice(1, -1).trim();
    if (inner === '') return [];
    return inner.split(',').map((item) => unquote(item.trim()));
  }
  return unquote(value);
}

export function parseTemplateFrontmatter(content: string): ParsedTemplateFrontmatter {
  const block = splitBlock(content);
  if (!block) return { frontmatter: null, body: content };
  const frontmatter: TemplateFrontmatter = {};
  for (const line of block.lines) {
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) continue;
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    if (key === '') continue;
    frontmatter[key] = parseValue(line.slice(colon + 1));
  }
  return { frontmatter, body: block.body };
}

// The template's text without its front matter.
export function templateBody(content: string): string {
  return parseTemplateFrontmatter(content).body;
}

// The template with `categories` taken from its front matter when that holds a list.
export function withTemplateCategories<T extends Template>(template: T): T {
  const { frontmatter } = parseTemplateFrontmatter(template.content ?? '');
  if (!frontmatter) return template;
  const categories = frontmatter.categories;
  return {
    ...template,
    categories: Array.isArray(categories) ? [...categories] : template.categories,
    frontmatter,
  };
}

// Writes the categories into the content's front matter.
export function setTemplateCategories(content: string, categories: readonly string[]): string {
  const line = `categories: [${categories.join(', ')}]`;
  const block = splitBlock(content);
  if (!block) {
    if (categories.length === 0) return content;
    return ['---', line, '---', content].join('\n');
  }
  let replaced = false;
  const lines = block.lines.map((existing) => {
    if (!existing.trim().startsWith('categories:')) return existing;
    replaced = true;
    return line;
  });
  if (!replaced) lines.push(line);
  return ['---', ...lines, '---', block.body].join('\n');
}
