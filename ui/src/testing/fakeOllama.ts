import { startFakeServer, type FakeReply, type FakeServer, type RecordedRequest } from './fakeServer';

// A stand-in for a local Ollama server: the chat API (a whole answer, or streamed as lines
// of JSON when the request does not say "stream": false) and the model list. The back end
// reaches it through the address given as the Ollama provider's key (`apiKey: ollama.url`).

export interface ChatMessage {
  role: string;
  content: string;
}

export interface ChatRequest {
  model: string;
  messages: ChatMessage[];
  stream?: boolean;
  options?: { num_predict?: number; temperature?: number };
}

// What the next chat answers: a text, a function of the request giving a text (or a promise of
// one, which holds the answer back until it settles), or a whole HTTP reply (an error status, a
// broken body).
export type ChatScript = string | ((req: ChatRequest) => string | Promise<string>) | FakeReply;

export interface FakeOllama {
  readonly url: string;
  readonly server: FakeServer;
  // Every chat request, its body read as JSON.
  readonly chats: ChatRequest[];
  // Queues the answer of the next chat; without one a chat answers `defaultAnswer`.
  reply(script: ChatScript): void;
  defaultAnswer: string;
  // The names /api/tags lists.
  models: string[];
  // The last chat's message of that role ("user" unless said otherwise).
  lastPrompt(role?: string): string | undefined;
  close(): Promise<void>;
}

function streamChunks(model: string, text: string): string[] {
  const created = new Date().toISOString();
  const pieces = text.match(/.{1,16}/gsu) ?? [''];
  const lines = pieces.map(
    (p) =>
      `${JSON.stringify({ model, created_at: created, message: { role: 'assistant', content: p }, done: false })}\n`,
  );
  lines.push(
    `${JSON.stringify({ model, created_at: created, message: { role: 'assistant', content: '' }, done: true, done_reason: 'stop' })}\n`,
  );
  return lines;
}

export async function startFakeOllama(): Promise<FakeOllama> {
  const queue: ChatScript[] = [];
  const chats: ChatRequest[] = [];
  const server = await startFakeServer();
  const ollama: FakeOllama = {
    url: server.url,
    server,
    chats,
    defaultAnswer: 'Fake model answer.',
    models: ['llama3.2:latest'],
    reply: (script) => {
      queue.push(script);
    },
    lastPrompt: (role = 'user') => {
      const last = chats.at(-1);
      return last?.messages.filter((m) => m.role === role).at(-1)?.content;
    },
    close: () => server.close(),
  };

  server.route('POST /api/chat', async (req: RecordedRequest): Promise<FakeReply> => {
    const body = req.json<ChatRequest>();
    chats.push(body);
    const script = queue.shift() ?? ollama.defaultAnswer;
    if (typeof script === 'object') return script;
    const text = typeof script === 'function' ? await script(body) : script;
    if (body.stream === false) {
      return {
        body: {
          model: body.model,
          created_at: new Date().toISOString(),
          message: { role: 'assistant', content: text },
          done: true,
          done_reason: 'stop',
        },
      };
    }
    return { chunks: streamChunks(body.model, text) };
  });

  server.route('GET /api/tags', () => ({
    body: {
      models: ollama.models.map((name) => ({
        name,
        model: name,
        modified_at: '2026-01-01T00:00:00Z',
        size: 1,
        digest: 'sha256:0',
        details: { format: 'gguf', family: 'fake', parameter_size: '1B', quantization_level: 'Q4_0' },
      })),
    },
  }));

  return ollama;
}
