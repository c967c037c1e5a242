import type { Args } from '../commands/map.gen';

// The model a request goes to and how it is asked: what the report, question and selection
// requests share.
export interface ModelCall {
  provider: string;
  model: string;
  apiKey: string;
  maxTokens: number;
  temperature: number;
  thinking?: string | null;
  effort?: string | null;
  extendedContext?: boolean | null;
  endpoint?: string | null;
  promptId?: string | null;
}

// An optional setting as the back end takes it: absent and empty both mean "not set".
function setting<T>(value: T | null | undefined): T | null {
  return value === undefined || value === null || value === '' ? null : value;
}

// The arguments of one completion by this model call.
export function completionArgs(call: ModelCall, systemPrompt: string, userPrompt: string): Args<'generate_report'> {
  return {
    provider: call.provider,
    model: call.model,
    apiKey: call.apiKey,
    maxTokens: call.maxTokens,
    temperature: call.temperature,
    systemPrompt,
    userPrompt,
    thinking: setting(call.thinking),
    effort: setting(call.effort),
    extendedContext: call.extendedContext ?? null,
    endpoint: setting(call.endpoint),
    promptId: setting(call.promptId),
  };
}
