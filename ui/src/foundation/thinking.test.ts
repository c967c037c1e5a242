import { describe, expect, it } from 'vitest';
import { collapseWhitespace, modelProfileLabel, promptHash, stampProfileFor } from './provenance';
import { splitStoredThinking, splitThinking, stripThinking } from './thinking';

describe("separating a model's reasoning", () => {
  it.each([
    ['<think>plan</think>\n\nAnswer', 'plan', 'Answer'],
    ['<THINKING>\n step \n</Thinking> Answer', 'step', 'Answer'],
    ['<think>a</think>X<thinking>b</thinking>Y', 'a', 'XY'],
    ['<think>a</thinking> rest', '', '<think>a</thinking> rest'],
    ['  Plain answer  ', '', 'Plain answer'],
  ])('%j', (output, thinking, content) => {
    expect(splitThinking(output)).toEqual({ thinking, content });
    expect(stripThinking(output)).toBe(content);
  });

  it.each([
    ['', '', ''],
    ['# Report\n<think>why</think>\nBody', 'why', '# Report\n\nBody'],
    ['# Thinking\nfirst\n### detail\n## Advies\nGa werken', 'first\n### detail', '## Advies\nGa werken'],
    ['Intro\n  # Thinking  \nwhy\n# Verslag\ntext', 'why', 'Intro\n# Verslag\ntext'],
    ['  # Verslag\nno reasoning  ', '', '  # Verslag\nno reasoning  '],
    ['Intro\n# Thinking', '', 'Intro'],
    ['see # Thinking\n# Thinking\nwhy\n## B', 'why', 'see # Thinking\n## B'],
    ['# Thinking\nwhy\n#\n###\tdeep\n#\tEnd\nrest', 'why\n#\n###\tdeep', '#\tEnd\nrest'],
    ['# Thinking\r\nwhy\r\n## A\r\nb', 'why', '## A\r\nb'],
  ])('of the stored report %j', (report, thinking, body) => {
    expect(splitStoredThinking(report)).toEqual({ thinking, body });
  });
});

describe('the provenance stamp', () => {
  it('hashes the prompts joined by a NUL character', async () => {
    expect(await promptHash('', '')).toBe('sha256:6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d');
    const a = await promptHash('ab', 'c');
    expect(a).toMatch(/^sha256:[0-9a-f]{64}$/);
    expect(a).not.toBe(await promptHash('a', 'bc'));
  });

  it.each([
    ['  My   profile ', 'ollama', 'llama3', 'My profile (ollama/llama3)'],
    ['', 'ollama', 'llama3', 'ollama/llama3'],
    [undefined, 'mavrel-cloud', 'claude-opus-5', 'mavrel-cloud/claude-opus-5'],
    ['\u00a0Cloud\u2003', 'mavrel-cloud', 'm', 'Cloud (mavrel-cloud/m)'],
  ])('labels the profile %j on %s/%s', (name, provider, model, label) => {
    expect(modelProfileLabel(name, provider, model)).toBe(label);
  });

  it('collapses every kind of white space', () => {
    expect(collapseWhitespace('\t a\u0085b\u3000\u2028 c \n')).toBe('a b c');
  });

  it('keeps the model label only while the text is unchanged', () => {
    const stamp = { markdown: 'Text', modelProfile: 'P (ollama/llama3)' };
    expect(stampProfileFor(stamp, 'Text')).toBe('P (ollama/llama3)');
    expect(stampProfileFor(stamp, 'Text edited')).toBe('');
    expect(stampProfileFor(null, 'Text')).toBe('');
  });
});
