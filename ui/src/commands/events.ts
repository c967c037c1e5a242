import { listen, type EventHandler, type UnlistenFn } from '../shell';
import type { BackendEventName, BackendEvents } from './map.gen';

// The events the back end sends and their payloads are declared by the back end (map.gen.ts).
export type { BackendEvents };

export const reportGenerationUpdated = 'report-generation-updated';
export const memoryProposalUpdated = 'memory-proposal-updated';
export const cloudReady = 'cloud-ready';
export const cloudError = 'cloud-error';

// Listens to one back-end event with its typed payload; resolves with the function that stops.
export function onBackendEvent<E extends BackendEventName>(
  event: E,
  handler: EventHandler<BackendEvents[E]>,
): Promise<UnlistenFn> {
  return listen<BackendEvents[E]>(event, handler);
}
