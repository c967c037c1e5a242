import {
  deleteMemoryProposal as deleteMemoryProposalCommand,
  getMemoryProposal as getMemoryProposalCommand,
  getPatientMemory as getPatientMemoryCommand,
  listMemoryProposals as listMemoryProposalsCommand,
  saveMemoryProposal as saveMemoryProposalCommand,
  savePatientMemory as savePatientMemoryCommand,
  type MemoryProposal,
  type MemoryProposalInput,
  type MemoryProposalItem,
} from '../commands';
import { guardedInvoke, modelProfileLabel, promptHash, pseudonymizeText, restoreFormPseudonyms } from './index';
import { vaultPathArg } from './vaultPathArg';
import { completionArgs } from './modelCall';

// The person's memory: a short Markdown one-pager kept up to date by a language model from the
// person's reports, proposed first and kept only after review.

export const MEMORY_SECTIONS = [
  'Chronology',
  'Active problems / diagnoses',
  'Functional status & trend',
  'Open loops / pending',
  'Recent decisions',
  'Risk flags',
] as const;

export function getPatientMemory(patientName: string, vaultPath?: string | null): Promise<string | null> {
  return getPatientMemoryCommand({ patientName, vaultPath: vaultPathArg(vaultPath) });
}

export async function savePatientMemory(
  patientName: string,
  content: string,
  vaultPath?: string | null,
): Promise<void> {
  await savePatientMemoryCommand({ patientName, content, vaultPath: vaultPathArg(vaultPath) });
}

export async function saveMemoryProposal(
  patientName: string,
  proposal: MemoryProposalInput,
  vaultPath?: string | null,
): Promise<void> {
  await saveMemoryProposalCommand({ patientName, proposal, vaultPath: vaultPathArg(vaultPath) });
}

export function getMemoryProposal(patientName: string, vaultPath?: string | null): Promise<MemoryProposal | null> {
  return getMemoryProposalCommand({ patientName, vaultPath: vaultPathArg(vaultPath) });
}

export function listMemoryProposals(vaultPath?: string | null): Promise<MemoryProposalItem[]> {
  return listMemoryProposalsCommand({ vaultPath: vaultPathArg(vaultPath) });
}

export async function deleteMemoryProposal(patientName: string, vaultPath?: string | null): Promise<void> {
  await deleteMemoryProposalCommand({ patientName, vaultPath: vaultPathArg(vaultPath) });
}

export const memorySystemPrompt = [
  'You maintain a concise clinical one-pager (the "patient memory") for a Dutch occupational physician (bedrijfsarts).',
  '',
  'You are given the EXISTING memory and the text of a NEW report. Produce the UPDATED memory.',
  '',
  'Rules:',
  '- FACTS ONLY. Use only information present in the new report or the existing memory. Never invent, infer a diagnosis, or add detail that is not stated.',
  '- Preserve still-relevant existing content. Revise what the new report changes. Do not delete a fact unless the new report explicitly supersedes it.',
  '- For each new or changed fact, append its source date in parentheses, e.g. "(2026-05-08)".',
  '- Be concise — short bullet points, not prose. This is a scan-in-30-seconds summary.',
  `- Keep exactly these markdown sections, in this order: ${MEMORY_SECTIONS.map((s) => `## ${s}`).join(', ')}.`,
  '- Output the updated memory as markdown only. No preamble, no commentary, no code fences.',
].join('\n');

export function memoryUserPrompt(existing: string | null | undefined, reportDate: string, report: string): string {
  const memory = existing && existing.trim() !== '' ? existing.trim() : '(no existing memory yet)';
  return ['EXISTING MEMORY:', memory, '', `NEW REPORT (${reportDate}):`, report.trim()].join('\n');
}

export interface MemoryLlm {
  provider: string;
  model: string;
  apiKey: string;
  maxTokens: number;
  temperature: number;
  endpoint?: string | null;
  profileName?: string | null;
}

export interface MemorySynthesisRequest {
  reportMarkdown: string;
  reportDate: string;
  patientName: string;
  companyName?: string | null;
  llm: MemoryLlm;
}

export interface MemorySynthesisResult {
  proposed: string;
  promptHash: string | null;
  modelProfile: string;
}

// Proposes the person's next memory from the existing one and a new report. Names leave the
// computer only as pseudonyms; the hash is that of the prompts as sent. Stores nothing.
export async function synthesizeMemory(
  personKey: string,
  vaultPath: string | null | undefined,
  request: MemorySynthesisRequest,
): Promise<MemorySynthesisResult> {
  const person = request.patientName;
  const company = request.companyName ?? '';
  const existing = await getPatientMemory(personKey, vaultPath);
  const protectedMemory = existing ? pseudonymizeText(existing, person, company) : existing;
  const protectedReport = pseudonymizeText(request.reportMarkdown, person, company);
  const systemPrompt = memorySystemPrompt;
  const userPrompt = memoryUserPrompt(protectedMemory, request.reportDate, protectedReport);
  const { llm } = request;
  const answer = await guardedInvoke('generate_report', completionArgs(llm, systemPrompt, userPrompt), {
    mustNotContain: [person, company],
  });
  return {
    proposed: restoreFormPseudonyms(answer, person, company),
    promptHash: await promptHash(systemPrompt, userPrompt),
    modelProfile: modelProfileLabel(llm.profileName, llm.provider, llm.model),
  };
}
