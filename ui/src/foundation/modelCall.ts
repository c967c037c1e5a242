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
