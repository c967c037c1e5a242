import type { EffortLevel, ModelCapabilities, ModelInfo, ProviderId, TokenRange } from './types';

// The built-in model catalogues per provider, their context windows and the character budget of
// dossier context derived from them.

function entry(id: string, name: string, maxTokens: number, contextWindow: number): ModelInfo {
  return { id, name, maxTokens, contextWindow };
}

// Every model listed here supports reasoning and the 1,000,000-token context.
export const ANTHROPIC_MODELS: ModelInfo[] = [
  entry('claude-fable-5', 'Claude Fable 5', 128_000, 1_000_000),
  entry('claude-opus-5', 'Claude Opus 5', 128_000, 1_000_000),
  entry('claude-opus-4-8', 'Claude Opus 4.8', 128_000, 200_000),
  entry('claude-opus-4-7', 'Claude Opus 4.7', 128_000, 200_000),
  entry('claude-opus-4-6', 'Claude Opus 4.6', 128_000, 200_000),
  entry('claude-sonnet-4-6', 'Claude Sonnet 4.6', 128_000, 200_000),
  entry('claude-opus-4-5-20251101', 'Claude Opus 4.5', 64_000, 200_000),
  entry('claude-sonnet-4-5-20250929', 'Claude Sonnet 4.5', 64_000, 200_000),
  entry('claude-haiku-4-5-20251001', 'Claude Haiku 4.5', 64_000, 200_000),
];

export const CLOUD_MODELS: ModelInfo[] = [
  entry('claude-opus-5', 'Claude Opus 5', 128_000, 1_000_000),
  entry('claude-opus-4-8', 'Claude Opus 4.8', 128_000, 1_000_000),
  entry('claude-opus-4-7', 'Claude Opus 4.7', 128_000, 1_000_000),
  entry('claude-opus-4-6', 'Claude Opus 4.6', 128_000, 1_000_000),
  entry('claude-sonnet-4-6', 'Claude Sonnet 4.6', 128_000, 1_000_000),
  entry('claude-haiku-4-5-20251001', 'Claude Haiku 4.5', 8_192, 200_000),
];

export const GROQ_MODELS: ModelInfo[] = [
  entry('llama-3.3-70b-versatile', 'Llama 3.3 70B', 8_192, 128_000),
  entry('qwen/qwen3-32b', 'Qwen 3 32B', 8_192, 128_000),
  entry('meta-llama/llama-4-scout-17b-16e-instruct', 'Llama 4 Scout 17B', 8_192, 131_072),
  entry('meta-llama/llama-4-maverick-17b-128e-instruct', 'Llama 4 Maverick 17B', 8_192, 131_072),
  entry('moonshotai/kimi-k2-instruct', 'Kimi K2', 16_384, 200_000),
  entry('deepseek-r1-distill-llama-70b', 'DeepSeek R1 Distill 70B', 8_192, 131_072),
];

// Several entries allow more output tokens than their window; the values stand as listed.
export const OLLAMA_MODELS: ModelInfo[] = [
  entry('llama3', 'Llama 3', 32_000, 8_192),
  entry('llama3:8b', 'Llama 3 8B', 32_000, 8_192),
  entry('llama3.1', 'Llama 3.1', 32_000, 128_000),
  entry('llama3.2', 'Llama 3.2', 32_000, 128_000),
  entry('deepseek-r1:8b', 'DeepSeek R1 8B', 16_000, 128_000),
  entry('mistral', 'Mistral', 32_000, 32_000),
  entry('qwen2', 'Qwen 2', 32_000, 128_000),
  entry('qwen2.5', 'Qwen 2.5', 32_000, 128_000),
  entry('gemma2', 'Gemma 2', 8_192, 8_192),
  entry('phi3', 'Phi 3', 4_096, 4_096),
  entry('codellama', 'Code Llama', 16_000, 16_000),
];

export const MODEL_CATALOG: Record<ProviderId, ModelInfo[]> = {
  anthropic: ANTHROPIC_MODELS,
  groq: GROQ_MODELS,
  ollama: OLLAMA_MODELS,
  'mavrel-cloud': CLOUD_MODELS,
};

export const MAX_TOKENS_RANGES: Record<ProviderId, TokenRange> = {
  anthropic: { min: 1_000, max: 128_000, step: 1_000 },
  groq: { min: 1_000, max: 8_192, step: 256 },
  ollama: { min: 1_000, max: 32_000, step: 500 },
  'mavrel-cloud': { min: 1_000, max: 128_000, step: 1_000 },
};

export const EFFORT_LEVELS: EffortLevel[] = ['low', 'medium', 'high', 'max'];

export const DEFAULT_CONTEXT_WINDOW = 50_000;
export const EXTENDED_CONTEXT_WINDOW = 1_000_000;

const UNKNOWN_MODEL_CAPABILITIES: ModelCapabilities = {
  maxTokens: 8_192,
  contextWindow: 200_000,
  supportsThinking: false,
  supports1M: false,
};

function findModel(list: ModelInfo[] | undefined, model: string): ModelInfo | undefined {
  return list?.find((item) => item.id === model);
}

export function catalogFor(provider: string): ModelInfo[] {
  return (MODEL_CATALOG as Record<string, ModelInfo[] | undefined>)[provider] ?? [];
}

// What a model can do, from the capability table (the Anthropic catalogue).
export function modelCapabilities(model: string): ModelCapabilities {
  const known = findModel(ANTHROPIC_MODELS, model);
  if (!known) return { ...UNKNOWN_MODEL_CAPABILITIES };
  return { maxTokens: known.maxTokens, contextWindow: known.contextWindow, supportsThinking: true, supports1M: true };
}

export function isKnownAnthropicModel(model: string): boolean {
  return findModel(ANTHROPIC_MODELS, model) !== undefined;
}

// The context window in tokens of a provider's model.
export function contextWindowFor(provider: string, model: string, extendedContext = false): number {
  if (provider === 'anthropic') {
    if (extendedContext) return EXTENDED_CONTEXT_WINDOW;
    const known = findModel(ANTHROPIC_MODELS, model);
    if (known) return known.contextWindow;
  }
  const listed = findModel(catalogFor(provider), model);
  return listed ? listed.contextWindow : DEFAULT_CONTEXT_WINDOW;
}

export const MIN_CHARACTER_BUDGET = 50_000;
export const MAX_CHARACTER_BUDGET = 3_200_000;

// The characters of dossier context a question may send: four characters a token of what the
// window leaves after the answer and a reserve of 2,000 tokens, between 50,000 and 3,200,000.
export function characterBudgetFor(contextWindow: number, maxOutputTokens: number): number {
  const budget = (contextWindow - maxOutputTokens - 2_000) * 4;
  return Math.min(MAX_CHARACTER_BUDGET, Math.max(MIN_CHARACTER_BUDGET, budget));
}
