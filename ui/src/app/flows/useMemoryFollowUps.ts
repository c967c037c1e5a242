import { useCallback, useEffect, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { getReportContent, updateReportWorkCapacity, type MemoryProposalInput } from '../../commands';
import { editionConfig } from '../../foundation/edition';
import { errorText } from '../../foundation/errors';
import { guardedInvoke } from '../../foundation/guard';
import { completionArgs } from '../../foundation/modelCall';
import { modelProfileLabel, promptHash } from '../../foundation/provenance';
import { pseudonymizeText, restoreFormPseudonyms } from '../../foundation/pseudonyms';
import {
  readWorkCapacityAnswer,
  workCapacitySystemPrompt,
  workCapacityUserPrompt,
} from '../../foundation/workCapacity';
import {
  deleteMemoryProposal,
  getMemoryProposal,
  getPatientMemory,
  listMemoryProposals,
  saveMemoryProposal,
  savePatientMemory,
  synthesizeMemory,
} from '../../foundation/patientMemory';
import { nameBeforeParen } from '../vaultNaming';

// After a report is stored: a proposed update of the person's memory (kept only after review)
// and the work-capacity facts of a consultation report written into its front matter. Both run
// without being awaited and never stop the save that started them.

export interface FollowUpProfile {
  provider: string;
  model: string;
  apiKey: string;
  maxTokens: number;
  temperature: number;
  name?: string | null;
}

export interface MemoryFollowUpsDeps {
  vaultPath: string;
  useCaseMemory: boolean;
  profile: FollowUpProfile;
  cloudEndpoint: string;
  setError: (message: string) => void;
}

export interface MemoryInput {
  patient: string;
  reportMarkdown: string;
  reportDate: string;
  companyName: string;
  sourceSpecialty: string;
  sourceEpisode: string;
  sourceReport: string;
}

export interface WorkCapacityInput {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  reportMarkdown: string;
  companyName: string;
}

export interface MemoryReviewState {
  patient: string;
  current: string | null;
  proposal: MemoryProposalInput;
}

export interface MemoryFollowUps {
  proposeMemory: (input: MemoryInput) => Promise<void>;
  // The follow-up of a save: only for consultation reports with text.
  followUpWorkCapacity: (input: WorkCapacityInput) => Promise<void>;
  // The overview's extract button: any report it offers.
  onExtractWorkCapacity: (input: Omit<WorkCapacityInput, 'reportMarkdown'>) => Promise<void>;
  review: MemoryReviewState | null;
  saving: boolean;
  onSelectMemoryProposal: (patient: string) => Promise<void>;
  onApprove: (text: string) => Promise<void>;
  onSkip: () => Promise<void>;
  onRetry: () => Promise<void>;
}

const now = () => Date.now();

function failed(proposal: MemoryProposalInput, error: string): MemoryProposalInput {
  return {
    ...proposal,
    status: 'failed',
    error,
    updated_at: now(),
    module: null,
    prompt_hash: null,
    model_profile: null,
  };
}

export function useMemoryFollowUps(deps: MemoryFollowUpsDeps): MemoryFollowUps {
  const ref = useLatest(deps);
  const [review, setReview] = useState<MemoryReviewState | null>(null);
  const [saving, setSaving] = useState(false);

  const store = useCallback(
    async (patient: string, proposal: MemoryProposalInput) => {
      try {
        await saveMemoryProposal(patient, proposal, ref.current.vaultPath);
      } catch {
        // The proposal's state is advisory; a failed write is not reported.
      }
    },
    [ref],
  );

  const synthesize = useCallback(
    async (patient: string, reportMarkdown: string, proposal: MemoryProposalInput) => {
      const d = ref.current;
      try {
        const answer = await synthesizeMemory(patient, d.vaultPath, {
          reportMarkdown,
          reportDate: proposal.report_date ?? '',
          patientName: nameBeforeParen(patient),
          companyName: proposal.company_name ?? '',
          llm: {
            provider: d.profile.provider,
            model: d.profile.model,
            apiKey: d.profile.apiKey,
            maxTokens: d.profile.maxTokens,
            temperature: d.profile.temperature,
            endpoint: d.cloudEndpoint,
            profileName: d.profile.name ?? null,
          },
        });
        await store(patient, {
          ...proposal,
          status: 'ready',
          proposed: answer.proposed,
          error: null,
          updated_at: now(),
          module: 'core',
          prompt_hash: answer.promptHash,
          model_profile: answer.modelProfile,
        });
      } catch (e) {
        console.error('Memory synthesis failed:', e);
        await store(patient, failed(proposal, errorText(e)));
      }
    },
    [ref, store],
  );

  const proposeMemory = useCallback(
    async (input: MemoryInput) => {
      if (!ref.current.useCaseMemory || input.reportMarkdown.trim() === '') return;
      const proposal: MemoryProposalInput = {
        status: 'synthesizing',
        source_specialty: input.sourceSpecialty,
        source_episode: input.sourceEpisode,
        source_report: input.sourceReport,
        report_date: input.reportDate,
        company_name: input.companyName,
        proposed: '',
        error: null,
        updated_at: now(),
      };
      await store(input.patient, proposal);
      await synthesize(input.patient, input.reportMarkdown, proposal);
    },
    [ref, store, synthesize],
  );

  const readSource = useCallback(
    (patient: string, proposal: MemoryProposalInput) =>
      getReportContent({
        patient,
        episode: proposal.source_episode ?? '',
        specialty: proposal.source_specialty ?? '',
        filename: proposal.source_report ?? '',
        vaultPath: ref.current.vaultPath,
      }),
    [ref],
  );

  // Proposals left "synthesizing" by a page that was closed are taken up again, one at a time;
  // a change of vault or of the memory switch stops the loop and drops a late answer.
  const { vaultPath, useCaseMemory } = deps;
  useEffect(() => {
    if (!useCaseMemory) return;
    let stopped = false;
    void (async () => {
      let list: Awaited<ReturnType<typeof listMemoryProposals>> = [];
      try {
        // An empty vault path is the default vault.
        list = await listMemoryProposals(vaultPath);
      } catch {
        list = [];
      }
      for (const item of list) {
        if (stopped) return;
        if (item.status !== 'synthesizing') continue;
        const { patient, ...proposal } = item;
        let text: string;
        try {
          text = await readSource(patient, proposal);
        } catch {
          if (stopped) return;
          await store(patient, failed(proposal, 'Source report unavailable'));
          continue;
        }
        if (stopped) return;
        await synthesize(patient, text, proposal);
      }
    })();
    return () => {
      stopped = true;
    };
  }, [vaultPath, useCaseMemory, readSource, store, synthesize]);

  const extract = useCallback(
    async (input: WorkCapacityInput) => {
      const d = ref.current;
      const person = nameBeforeParen(input.patient);
      const company = input.companyName;
      const systemPrompt = workCapacitySystemPrompt();
      const userPrompt = workCapacityUserPrompt(pseudonymizeText(input.reportMarkdown, person, company));
      const answer = await guardedInvoke(
        'generate_report',
        completionArgs({ ...d.profile, endpoint: d.cloudEndpoint }, systemPrompt, userPrompt),
        { mustNotContain: [person, company] },
      );
      const read = readWorkCapacityAnswer(restoreFormPseudonyms(answer, person, company));
      // An answer that is no JSON object at all leaves the stored facts as they are.
      if (!read.usable) return;
      const facts = read.facts;
      await updateReportWorkCapacity({
        patient: input.patient,
        episode: input.episode,
        specialty: input.specialty,
        filename: input.filename,
        hoursLimitation: facts?.hours_limitation ?? null,
        workResumption: facts?.work_resumption ?? null,
        limitations: facts?.limitations ?? null,
        vaultPath: d.vaultPath,
        extractionModule: 'core',
        extractionPromptHash: await promptHash(systemPrompt, userPrompt),
        extractionModelProfile: modelProfileLabel(d.profile.name, d.profile.provider, d.profile.model),
      });
    },
    [ref],
  );

  const followUpWorkCapacity = useCallback(
    async (input: WorkCapacityInput) => {
      if (!editionConfig.features.sickLeaveTracking) return;
      if (input.reportMarkdown.trim() === '' || !input.filename.toLowerCase().includes('consultation')) return;
      try {
        await extract(input);
      } catch (e) {
        console.error('Work-capacity extraction failed:', e);
      }
    },
    [extract],
  );

  const onExtractWorkCapacity = useCallback(
    async (input: Omit<WorkCapacityInput, 'reportMarkdown'>) => {
      const reportMarkdown = await getReportContent({
        patient: input.patient,
        episode: input.episode,
        specialty: input.specialty,
        filename: input.filename,
        vaultPath: ref.current.vaultPath,
      });
      await extract({ ...input, reportMarkdown });
    },
    [extract, ref],
  );

  const onSelectMemoryProposal = useCallback(
    async (patient: string) => {
      const d = ref.current;
      const proposal = await getMemoryProposal(patient, d.vaultPath);
      if (!proposal) return;
      const current = await getPatientMemory(patient, d.vaultPath);
      setReview({ patient, current: current ?? null, proposal });
    },
    [ref],
  );

  const reviewRef = useLatest(review);

  const onApprove = useCallback(
    async (text: string) => {
      const state = reviewRef.current;
      if (!state) return;
      setSaving(true);
      try {
        await savePatientMemory(state.patient, text, ref.current.vaultPath);
        await deleteMemoryProposal(state.patient, ref.current.vaultPath);
        setReview(null);
      } catch (e) {
        console.error('Failed to save patient memory:', e);
        ref.current.setError(`Failed to save memory: ${errorText(e)}`);
      } finally {
        setSaving(false);
      }
    },
    [ref, reviewRef],
  );

  const onSkip = useCallback(async () => {
    const state = reviewRef.current;
    setReview(null);
    if (!state) return;
    try {
      await deleteMemoryProposal(state.patient, ref.current.vaultPath);
    } catch {
      // Nothing to undo: the review is closed either way.
    }
  }, [ref, reviewRef]);

  const onRetry = useCallback(async () => {
    const state = reviewRef.current;
    setReview(null);
    if (!state) return;
    const proposal: MemoryProposalInput = { ...state.proposal, status: 'synthesizing', error: null, updated_at: now() };
    await store(state.patient, proposal);
    let text: string;
    try {
      text = await readSource(state.patient, proposal);
    } catch (e) {
      await store(state.patient, failed(proposal, `Could not re-read source report: ${errorText(e)}`));
      return;
    }
    await synthesize(state.patient, text, proposal);
  }, [readSource, reviewRef, store, synthesize]);

  return {
    proposeMemory,
    followUpWorkCapacity,
    onExtractWorkCapacity,
    review,
    saving,
    onSelectMemoryProposal,
    onApprove,
    onSkip,
    onRetry,
  };
}
