import { listen, type EventHandler, type UnlistenFn } from '../shell';
import type { BackendEventName } from './map.gen';
import type { ReportLocation } from './types';

// The events the back end sends, with their payloads.
export interface BackendEvents {
  // A report was created, changed state, was released, moved in time or deleted.
  'report-generation-updated': ReportLocation;
  // A person's memory proposal was stored or removed; the payload is the person folder.
  'memory-proposal-updated': string;
  // The cloud account finished registering.
  'cloud-ready': null;
  // Registering the cloud account failed; the payload is the error text.
  'cloud-error': string;
}

// Every event name the back end emits has a payload above, and nothing more.
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
const eventsComplete: Same<keyof BackendEvents, BackendEventName> = true;
void eventsComplete;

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
