import type { MemoryProposal, MemoryProposalItem } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function getPatientMemory(args: Args<'get_patient_memory'>): Promise<string | null> {
  return call('get_patient_memory', args);
}

export function savePatientMemory(args: Args<'save_patient_memory'>): Promise<null> {
  return call('save_patient_memory', args);
}

export function listMemoryProposals(args: Args<'list_memory_proposals'>): Promise<MemoryProposalItem[]> {
  return call('list_memory_proposals', args);
}

export function saveMemoryProposal(args: Args<'save_memory_proposal'>): Promise<null> {
  return call('save_memory_proposal', args);
}

export function getMemoryProposal(args: Args<'get_memory_proposal'>): Promise<MemoryProposal | null> {
  return call('get_memory_proposal', args);
}

export function deleteMemoryProposal(args: Args<'delete_memory_proposal'>): Promise<null> {
  return call('delete_memory_proposal', args);
}
