import { useCallback, useState } from 'react';
import { useLatest } from './useLatest';
import { getCaseContext, getDossierContext, getDossierContextByScope, type DossierEntry } from '../commands';
import {
  createDefaultFormData,
  errorText,
  findRealNames,
  guardedInvoke,
  hydrateTemplate,
  restorePseudonyms,
  stripThinking,
  type ModelProfile,
  type Pipeline,
  type ProviderCredential,
  type Snippet,
} from '../foundation';
import { PrivacyRefusal, pseudonymizeQuestion, type DossierScope } from '../foundation/dossierNames';
import { buildDossierContext, questionPrompt, type QaPair, type ReferralRecipient } from '../foundation/dossierPrompt';
import { fillStepPlaceholders } from '../foundation/markdownSections';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { completionArgs, type ModelCall } from '../foundation/modelCall';

// Questions about a dossier: the reports of a scope within a character budget, the conversation
// so far and the referral recipient, asked of the active model with the scope's names protected;
// optionally passed through a pipeline of further steps.

export const DEFAULT_CONTEXT_BUDGET = 50_000;

export interface QuestionProfile extends ModelCall {
  contextBudget?: number | null;
}

export interface PipelineProgress {
  isPipeline: true;
  currentStep: number;
  totalSteps: number;
  currentStepName: string;
}

export interface UseDossierQaResult {
  isLoading: boolean;
  error: string;
  history: QaPair[];
  contextTruncated: boolean;
  pipelineProgress: PipelineProgress | null;
  askQuestion: (
    scope: DossierScope,
    question: string,
    profile: QuestionProfile,
    vaultPath: string | null | undefined,
    systemPrompt: string,
    recipient?: ReferralRecipient | null,
  ) => Promise<void>;
  askQuestionWithPipeline: (
    scope: DossierScope,
    question: string,
    profile: QuestionProfile,
    vaultPath: string | null | undefined,
    systemPrompt: string,
    pipeline: Pipeline,
    snippets: Snippet[],
    profiles: ModelProfile[],
    credentials: Record<string, ProviderCredential>,
    recipient?: ReferralRecipient | null,
  ) => Promise<void>;
  clearHistory: () => void;
}

// An early end of a question with a message for the user (nothing was sent).
class QuestionStop extends Error {}

async function contextEntries(scope: DossierScope, vaultPath: string | null): Promise<DossierEntry[]> {
  if (scope.company) {
    return getDossierContextByScope({
      companyName: scope.company,
      department: scope.department ?? null,
      includeSubDepartments: scope.includeSubDepartments ?? true,
      fromDate: scope.fromDate ?? null,
      toDate: scope.toDate ?? null,
      vaultPath,
    });
  }
  if (scope.patient) {
    if (scope.caseId) return getCaseContext({ patient: scope.patient, caseId: scope.caseId, vaultPath });
    return getDossierContext({
      patient: scope.patient,
      specialty: scope.specialty ?? null,
      episode: scope.episode ?? null,
      filename: scope.filename ?? null,
      includeReferences: scope.includeReferences ?? null,
      vaultPath,
    });
  }
  throw new QuestionStop('No person or company specified in scope.');
}

export function useDossierQa(): UseDossierQaResult {
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState('');
  const [history, setHistory] = useState<QaPair[]>([]);
  const [contextTruncated, setContextTruncated] = useState(false);
  const [pipelineProgress, setPipelineProgress] = useState<PipelineProgress | null>(null);
  const historyRef = useLatest(history);

  const check = (question: string, profile: QuestionProfile): boolean => {
    if (question.trim() === '') {
      setError('Please enter a question.');
      return false;
    }
    if (!profile.apiKey) {
      setError('No API key configured. Please set one in Settings.');
      return false;
    }
    return true;
  };

  // Steps 3 to 8 of a question: the context, the prompt, its protection and the first answer
  // (reasoning stripped, names still protected).
  const firstAnswer = useCallback(
    async (
      scope: DossierScope,
      question: string,
      profile: QuestionProfile,
      vaultPath: string | null | undefined,
      systemPrompt: string,
      recipient: ReferralRecipient | null | undefined,
    ) => {
      const entries = await contextEntries(scope, vaultPathArg(vaultPath));
      if (entries.length === 0)
        throw new QuestionStop('No reports found in this scope. There is nothing to ask about.');
      const { context, truncated } = buildDossierContext(entries, profile.contextBudget ?? DEFAULT_CONTEXT_BUDGET);
      setContextTruncated(truncated);
      const prompt = questionPrompt(context, historyRef.current, question, recipient);
      const protectedQuestion = await pseudonymizeQuestion(prompt, systemPrompt, vaultPath, scope);
      const answer = await guardedInvoke(
        'generate_report',
        completionArgs(profile, systemPrompt, protectedQuestion.prompt),
      );
      return { answer: stripThinking(answer), question: protectedQuestion };
    },
    [historyRef],
  );

  const fail = (e: unknown) => {
    if (e instanceof QuestionStop || e instanceof PrivacyRefusal) setError(e.message);
    else setError(`Failed to get answer: ${errorText(e)}`);
  };

  const append = useCallback(
    (question: string, answer: string) => {
      const pair = { question: question.trim(), answer };
      historyRef.current = [...historyRef.current, pair];
      setHistory(historyRef.current);
    },
    [historyRef],
  );

  const askQuestion = useCallback<UseDossierQaResult['askQuestion']>(
    async (scope, question, profile, vaultPath, systemPrompt, recipient) => {
      if (!check(question, profile)) return;
      setIsLoading(true);
      setError('');
      try {
        const { answer, question: q } = await firstAnswer(scope, question, profile, vaultPath, systemPrompt, recipient);
        append(question, restorePseudonyms(answer, q.map));
      } catch (e) {
        fail(e);
      } finally {
        setIsLoading(false);
      }
    },
    [append, firstAnswer],
  );

  const askQuestionWithPipeline = useCallback<UseDossierQaResult['askQuestionWithPipeline']>(
    async (scope, question, profile, vaultPath, systemPrompt, pipeline, snippets, profiles, credentials, recipient) => {
      if (!check(question, profile)) return;
      const steps = pipeline.steps ?? [];
      setIsLoading(true);
      setError('');
      setPipelineProgress({
        isPipeline: true,
        currentStep: 0,
        totalSteps: steps.length,
        currentStepName: 'Running Q&A query...',
      });
      try {
        const { answer: first, question: q } = await firstAnswer(
          scope,
          question,
          profile,
          vaultPath,
          systemPrompt,
          recipient,
        );
        let output = first;
        const blankForm = createDefaultFormData();
        for (let k = 0; k < steps.length; k++) {
          const step = steps[k];
          setPipelineProgress({
            isPipeline: true,
            currentStep: k + 1,
            totalSteps: steps.length,
            currentStepName: step.name,
          });
          const stepProfile =
            profiles.find((p) => p.id === step.modelProfileId) ??
            profiles.find((p) => p.provider === profile.provider && p.model === profile.model) ??
            profiles[0];
          const provider = stepProfile?.provider ?? profile.provider;
          const apiKey = credentials[provider]?.apiKey;
          if (!stepProfile || !apiKey)
            throw new QuestionStop(`No API key for provider "${provider}" (step: ${step.name}).`);
          const context = { input: output, original: first, systemPrompt: '', userPrompt: '' };
          const stepSystem = hydrateTemplate(fillStepPlaceholders(step.systemPrompt, context), snippets, blankForm);
          const stepUser = hydrateTemplate(fillStepPlaceholders(step.userPromptTemplate, context), snippets, blankForm);
          const leaked = [...findRealNames(stepSystem, q.names)];
          for (const n of findRealNames(stepUser, q.names)) if (!leaked.includes(n)) leaked.push(n);
          if (leaked.length > 0) {
            throw new PrivacyRefusal(
              `Pipeline stopped at "${step.name}": its prompt contains ${leaked.slice(0, 3).join(', ')}. This vault protects names.`,
            );
          }
          const answer = stripThinking(
            await guardedInvoke(
              'generate_report',
              completionArgs(
                { ...stepProfile, apiKey, endpoint: credentials[provider]?.endpoint },
                stepSystem,
                stepUser,
              ),
            ),
          );
          if (step.stopIf && answer.includes(step.stopIf)) break;
          output = answer;
        }
        append(question, restorePseudonyms(output, q.map));
      } catch (e) {
        fail(e);
      } finally {
        setIsLoading(false);
        setPipelineProgress(null);
      }
    },
    [append, firstAnswer],
  );

  const clearHistory = useCallback(() => {
    historyRef.current = [];
    setHistory([]);
    setError('');
    setContextTruncated(false);
    setPipelineProgress(null);
  }, [historyRef]);

  return {
    isLoading,
    error,
    history,
    contextTruncated,
    pipelineProgress,
    askQuestion,
    askQuestionWithPipeline,
    clearHistory,
  };
}
