import type { Args, Result } from './map.gen';
import { call } from './call';

export function getPatientMemory(args: Args<'get_patient_memory'>): Promise<Result<'get_patient_memory'>> {
  return call('get_patient_memory', args);
}

export function savePatientMemory(args: Args<'save_patient_memory'>): Promise<Result<'save_patient_memory'>> {
  return call('save_patient_memory', args);
}

export function listMemoryProposals(args: Args<'list_memory_proposals'>): Promise<Result<'list_memory_proposals'>> {
  return call('list_memory_proposals', args);
}

export function saveMemoryProposal(args: Args<'save_memory_proposal'>): Promise<Result<'save_memory_proposal'>> {
  return call('save_memory_proposal', args);
}

export function getMemoryProposal(args: Args<'get_memory_proposal'>): Promise<Result<'get_memory_proposal'>> {
  return call('get_memory_proposal', args);
}

export function deleteMemoryProposal(args: Args<'delete_memory_proposal'>): Promise<Result<'delete_memory_proposal'>> {
  return call('delete_memory_proposal', args);
}
