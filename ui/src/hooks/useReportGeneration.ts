import { useCallback, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { useLatest } from './useLatest';
import {
  cancelBackgroundReportGeneration,
  ensureOrganizationExists,
  extractTodosToFile,
  linkPatientToCompany,
  saveEpisodeMetadata,
  saveReport,
  startBackgroundReportGeneration,
  type JsonValue,
  type SessionDocPayload,
} from '../commands';
import {
  DEFAULT_PRIMARY_DOMAIN,
  PROVENANCE_MODULE,
  errorText,
  guardedInvoke,
  hydrateTemplate,
  isCloudProvider,
  logger,
  mapServerPromptVariables,
  modelProfileLabel,
  promptHash,
  pseudonymizeFormData,
  pseudonymizeText,
  restoreFormPseudonyms,
  serverPromptHash,
  splitThinking,
  usesServerPrompt,
  type ActiveServerPrompt,
  type ConsultationFormData,
  type GenerationStamp,
  type Snippet,
  type Template,
} from '../foundation';
import {
  consultationTitle,
  episodeFolderName,
  personFolderName,
  sessionDocumentTitle,
} from '../foundation/reportNaming';
import { buildPrompts, buildSystemPrompt, hasTemplateContent, type PromptTemplate } from '../foundation/reportPrompts';
import {
  detectSessionDocuments,
  guardBackgroundDispatch,
  insertConsultation,
  withConsultationMarker,
} from '../foundation/sessionDocuments';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { completionArgs, type ModelCall } from '../foundation/modelCall';

// Turns the consultation form, the chosen template and the active model profile into a report:
// in the foreground (the page waits for the answer) or as a background job of the back end, with
// the consultation's follow-up documents as jobs of their own.

export const FOREGROUND_PAUSE_MS = 800;

export type GenerationStatus = 'idle' | 'sending' | 'receiving' | 'done';

export interface ReportRequest extends ModelCall {
  profileName?: string | null;
  systemPrompt: string;
  template: PromptTemplate | null | undefined;
  snippets: Snippet[];
  templates: Template[];
  formData: ConsultationFormData;
  serverPrompt?: ActiveServerPrompt | null;
  // Background and follow-up operations.
  vaultPath?: string | null;
  specialty?: string | null;
  sessionDocDetectionContent?: string | null;
  consultation?: string | null;
  // The preview of a pipeline run.
  pipeline?: { name: string; stepCount: number } | null;
}

export type PreviewRoute = 'server-recipe' | 'pipeline' | 'local';

export interface SessionDocumentPreview {
  label: string;
  reportType: string;
  userPrompt: string;
}

export interface ReportPreview {
  route: PreviewRoute;
  summary: string;
  systemPrompt: string;
  userPrompt: string;
  variables: string | null;
  unmappedVariables: string[];
  serverPromptId: string | null;
  serverPromptModel: string | null;
  sessionDocuments: SessionDocumentPreview[];
  pipeline: { name: string; stepCount: number } | null;
}

export interface BackgroundReportTarget {
  patient: string;
  specialty?: string | null;
  episode: string;
  filename: string;
  vaultPath?: string | null;
}

export interface UseReportGenerationResult {
  status: GenerationStatus;
  loading: boolean;
  result: string;
  thinking: string;
  error: string;
  previewData: ReportPreview | null;
  showPreview: boolean;
  generationStamp: GenerationStamp | null;
  setResult: Dispatch<SetStateAction<string>>;
  setThinking: Dispatch<SetStateAction<string>>;
  setError: Dispatch<SetStateAction<string>>;
  setShowPreview: Dispatch<SetStateAction<boolean>>;
  setStatus: Dispatch<SetStateAction<GenerationStatus>>;
  setGenerationStamp: Dispatch<SetStateAction<GenerationStamp | null>>;
  generateReport: (request: ReportRequest) => Promise<string | null>;
  cancelForegroundGeneration: () => void;
  generateInBackground: (request: ReportRequest) => Promise<boolean>;
  dispatchSessionDocuments: (request: ReportRequest) => Promise<number>;
  cancelBackgroundGeneration: (target: BackgroundReportTarget) => Promise<boolean>;
  previewReport: (request: ReportRequest) => Promise<void>;
  saveToVault: (
    formData: ConsultationFormData,
    vaultPath: string | null | undefined,
    specialty?: string | null,
  ) => Promise<boolean>;
  clearResult: () => void;
}

export const NO_KEY_MESSAGE = 'Please provide an API key for the selected provider in the settings.';
export const NO_TEMPLATE_MESSAGE =
  'No valid template found. Please create a template with content in Settings, or reset to default template.';
export const NO_TEMPLATE_SHORT_MESSAGE = 'No valid template found. Please create a template with content in Settings.';

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function orNull<T>(v: T | null | undefined): T | null {
  return v === undefined || v === null || (v as unknown) === '' ? null : v;
}

// The episode's record and, for a consultation with a company, the company and the person's link.
async function recordEpisode(form: ConsultationFormData, domain: string, vaultPath: string | null): Promise<void> {
  const patient = personFolderName(form);
  await saveEpisodeMetadata({
    patient,
    episode: episodeFolderName(form),
    specialty: domain,
    firstSickDayDate: form.first_sick_day_date,
    isPreventative: form.is_preventative,
    patientInfo: null,
    personId: null,
    companyName: form.company_name || null,
    vaultPath,
  });
  const company = form.company_name.trim();
  if (company) {
    await ensureOrganizationExists({ name: company, organizationType: 'client', vaultPath });
    await linkPatientToCompany({ patient, companyName: company, vaultPath });
  }
}

// What every background job of a consultation shares: where its report goes and which model
// writes it, with the person's real names for the back end to restore in the answer.
function backgroundJobBase(request: ReportRequest, domain: string, vaultPath: string | null) {
  const real = request.formData;
  return {
    patientName: personFolderName(real),
    episodeName: episodeFolderName(real),
    specialty: domain,
    vaultPath,
    reportDate: real.date,
    appointmentDatetime: real.appointment_datetime || null,
    authorSpecialty: null,
    authorName: null,
    recordingFilename: null,
    provider: request.provider,
    model: request.model,
    apiKey: request.apiKey,
    maxTokens: request.maxTokens,
    temperature: request.temperature,
    thinking: orNull(request.thinking),
    effort: orNull(request.effort),
    extendedContext: request.extendedContext ?? null,
    endpoint: orNull(request.endpoint),
    originalPatientName: real.patient_name,
    originalCompanyName: real.company_name || null,
    modelProfileName: orNull(request.profileName),
  };
}

export function useReportGeneration(primaryDomain: string = DEFAULT_PRIMARY_DOMAIN): UseReportGenerationResult {
  const [status, setStatus] = useState<GenerationStatus>('idle');
  const [loading, setLoading] = useState(false);
  const [result, setResult] = useState('');
  const [thinking, setThinking] = useState('');
  const [error, setError] = useState('');
  const [previewData, setPreviewData] = useState<ReportPreview | null>(null);
  const [showPreview, setShowPreview] = useState(false);
  const [generationStamp, setGenerationStamp] = useState<GenerationStamp | null>(null);

  // Foreground requests in flight, and those the user cancelled: a cancelled request's answer or
  // failure is dropped when it arrives.
  const nextRequest = useRef(0);
  const inFlight = useRef(new Set<number>());
  const cancelled = useRef(new Set<number>());

  const latestRef = useLatest({ result, generationStamp, primaryDomain });

  const domainOf = useCallback(
    (specialty: string | null | undefined) => specialty || latestRef.current.primaryDomain,
    [latestRef],
  );

  const generateReport = useCallback(
    async (request: ReportRequest): Promise<string | null> => {
      if (!request.apiKey) {
        setError(NO_KEY_MESSAGE);
        return null;
      }
      const serverPrompt = request.serverPrompt ?? null;
      if (!serverPrompt && !hasTemplateContent(request.template)) {
        setError(NO_TEMPLATE_MESSAGE);
        return null;
      }
      const id = ++nextRequest.current;
      inFlight.current.add(id);
      setLoading(true);
      setStatus('sending');
      setError('');
      setResult('');
      setThinking('');
      setShowPreview(false);
      setGenerationStamp(null);
      try {
        const realPerson = request.formData.patient_name;
        const realCompany = request.formData.company_name;
        const form = pseudonymizeFormData(request.formData);

        let systemPrompt = '';
        let userPrompt = '';
        let variables: JsonValue | null = null;
        let hash: string | null;
        if (serverPrompt) {
          variables = mapServerPromptVariables(serverPrompt, form).variables;
          hash = usesServerPrompt(request.provider, serverPrompt.promptId, true)
            ? serverPromptHash(serverPrompt.promptId)
            : await promptHash('', '');
        } else {
          ({ systemPrompt, userPrompt } = buildPrompts(request, form));
          variables = request.promptId ? (form as unknown as JsonValue) : null;
          hash =
            request.promptId && usesServerPrompt(request.provider, request.promptId, variables !== null)
              ? serverPromptHash(request.promptId)
              : await promptHash(systemPrompt, userPrompt);
        }

        await sleep(FOREGROUND_PAUSE_MS);
        if (cancelled.current.has(id)) return null;
        setStatus('receiving');
        const answer = await guardedInvoke(
          'generate_report',
          {
            ...completionArgs(request, systemPrompt, userPrompt),
            promptId: serverPrompt?.promptId ?? orNull(request.promptId),
            promptVariables: variables,
            serverPromptModel: serverPrompt?.model ?? null,
          },
          { mustNotContain: [realPerson, realCompany] },
        );
        if (cancelled.current.has(id)) return null;

        const split = splitThinking(answer);
        const text = restoreFormPseudonyms(split.content, realPerson, realCompany);
        const stamp: GenerationStamp = {
          module: PROVENANCE_MODULE,
          promptHash: hash ?? '',
          modelProfile: modelProfileLabel(request.profileName, request.provider, request.model),
        };
        // A save right after the answer must see it before the next render.
        latestRef.current = { ...latestRef.current, result: text, generationStamp: stamp };
        setThinking(restoreFormPseudonyms(split.thinking, realPerson, realCompany));
        setResult(text);
        setGenerationStamp(stamp);
        setStatus('done');
        return text;
      } catch (e) {
        if (!cancelled.current.has(id)) {
          setError(errorText(e));
          setStatus('idle');
        }
        return null;
      } finally {
        inFlight.current.delete(id);
        cancelled.current.delete(id);
        setLoading(false);
      }
    },
    [latestRef],
  );

  const cancelForegroundGeneration = useCallback(() => {
    for (const id of inFlight.current) cancelled.current.add(id);
    setLoading(false);
    setStatus('idle');
    setError('');
    setGenerationStamp(null);
  }, []);

  const generateInBackground = useCallback(
    async (request: ReportRequest): Promise<boolean> => {
      setError('');
      if (!request.apiKey) {
        setError(NO_KEY_MESSAGE);
        return false;
      }
      if (!hasTemplateContent(request.template)) {
        setError(NO_TEMPLATE_SHORT_MESSAGE);
        return false;
      }
      const real = request.formData;
      if (!real.patient_name || !real.date) {
        setError('Person Name and Date are required to dispatch a background report.');
        return false;
      }
      try {
        const form = pseudonymizeFormData(real);
        const { systemPrompt, userPrompt } = buildPrompts(request, form);
        const domain = domainOf(request.specialty);
        const vaultPath = vaultPathArg(request.vaultPath);
        const documents = detectSessionDocuments(
          request.sessionDocDetectionContent,
          request.snippets,
          request.templates,
        );
        const payloads: SessionDocPayload[] = documents.map((d) => ({
          reportType: d.reportType,
          displayFilename: d.label,
          title: sessionDocumentTitle(real, d.label),
          userPrompt: withConsultationMarker(
            hydrateTemplate(d.snippet.content, request.snippets, form, request.templates),
          ),
        }));
        // The privacy check comes before anything is written, so a refusal leaves the vault as it was.
        await guardBackgroundDispatch([systemPrompt, userPrompt, payloads], [real.patient_name, real.company_name]);
        await recordEpisode(real, domain, vaultPath);
        await startBackgroundReportGeneration({
          ...backgroundJobBase(request, domain, vaultPath),
          title: consultationTitle(real),
          reportType: 'consultation',
          caseDetails: real.case_details.trim() || null,
          systemPrompt,
          userPrompt,
          promptId: orNull(request.promptId),
          sessionDocuments: payloads,
        });
        return true;
      } catch (e) {
        logger.error('Background dispatch failed:', e);
        setError(errorText(e));
        return false;
      }
    },
    [domainOf],
  );

  const dispatchSessionDocuments = useCallback(
    async (request: ReportRequest): Promise<number> => {
      const real = request.formData;
      if (!request.apiKey || !hasTemplateContent(request.template) || !real.patient_name || !real.date) return 0;
      const documents = detectSessionDocuments(request.template?.content, request.snippets, request.templates);
      if (documents.length === 0) return 0;
      try {
        const form = pseudonymizeFormData(real);
        const systemPrompt = buildSystemPrompt(request, form);
        const domain = domainOf(request.specialty);
        const vaultPath = vaultPathArg(request.vaultPath);
        const consultation = request.consultation
          ? pseudonymizeText(request.consultation, real.patient_name, real.company_name)
          : '';
        const jobs = documents.map((d) => {
          const prompt = hydrateTemplate(d.snippet.content, request.snippets, form, request.templates);
          return { document: d, userPrompt: consultation ? insertConsultation(prompt, consultation) : prompt };
        });
        await guardBackgroundDispatch(
          jobs.map((j) => [systemPrompt, j.userPrompt]),
          [real.patient_name, real.company_name],
        );
        await recordEpisode(real, domain, vaultPath);
        for (const job of jobs) {
          await startBackgroundReportGeneration({
            ...backgroundJobBase(request, domain, vaultPath),
            title: sessionDocumentTitle(real, job.document.label),
            reportType: job.document.reportType,
            systemPrompt,
            userPrompt: job.userPrompt,
            promptId: null,
            displayFilename: job.document.label,
          });
        }
        return jobs.length;
      } catch (e) {
        logger.error('Session document dispatch failed:', e);
        setError(errorText(e));
        return 0;
      }
    },
    [domainOf],
  );

  const cancelBackgroundGeneration = useCallback(async (target: BackgroundReportTarget) => {
    try {
      await cancelBackgroundReportGeneration({
        patient: target.patient,
        episode: target.episode,
        specialty: target.specialty ?? null,
        filename: target.filename,
        vaultPath: vaultPathArg(target.vaultPath),
      });
      return true;
    } catch (e) {
      logger.error('Cancel background generation failed:', e);
      setError(errorText(e));
      return false;
    }
  }, []);

  const previewReport = useCallback(async (request: ReportRequest) => {
    setError('');
    const cloud = isCloudProvider(request.provider);
    if (!(cloud && request.serverPrompt) && !hasTemplateContent(request.template)) {
      setError(NO_TEMPLATE_SHORT_MESSAGE);
      return;
    }
    try {
      const form = pseudonymizeFormData(request.formData);
      const serverPrompt = request.serverPrompt ?? null;
      let preview: ReportPreview;
      if (cloud && (serverPrompt || request.promptId)) {
        const mapped = serverPrompt ? mapServerPromptVariables(serverPrompt, form) : null;
        preview = {
          route: 'server-recipe',
          summary:
            'The prompt itself lives on the server and is not visible here. Only the variables below are sent, together with the prompt id — your local template and system prompt are NOT sent.',
          systemPrompt: '',
          userPrompt: '',
          variables: JSON.stringify(mapped ? mapped.variables : form, null, 2),
          unmappedVariables: mapped ? mapped.unmapped : [],
          serverPromptId: serverPrompt?.promptId ?? request.promptId ?? null,
          serverPromptModel: serverPrompt?.model ?? null,
          sessionDocuments: [],
          pipeline: null,
        };
      } else {
        const { systemPrompt, userPrompt } = buildPrompts(request, form);
        const sessionDocuments = detectSessionDocuments(
          request.sessionDocDetectionContent,
          request.snippets,
          request.templates,
        ).map((d) => ({
          label: d.label,
          reportType: d.reportType,
          userPrompt: withConsultationMarker(
            hydrateTemplate(d.snippet.content, request.snippets, form, request.templates),
          ),
        }));
        const pipeline = request.pipeline ?? null;
        preview = {
          route: pipeline ? 'pipeline' : 'local',
          summary: pipeline
            ? `The "${pipeline.name}" pipeline runs instead of a single call: ${pipeline.stepCount} step(s), each its own request, each on its own model profile. The prompts below are what step 1 receives as {{systemPrompt}} and {{userPrompt}} — later steps build on earlier output, so their exact text cannot be known until the run happens.`
            : 'The prompts below are exactly what is sent.',
          systemPrompt,
          userPrompt,
          variables: null,
          unmappedVariables: [],
          serverPromptId: null,
          serverPromptModel: null,
          sessionDocuments,
          pipeline,
        };
      }
      setPreviewData(preview);
      setShowPreview(true);
    } catch (e) {
      setError(errorText(e));
    }
  }, []);

  const saveToVault = useCallback(
    async (form: ConsultationFormData, vaultPath: string | null | undefined, specialty?: string | null) => {
      const { result: text, generationStamp: stamp } = latestRef.current;
      if (!text) {
        setError('No report to save.');
        return false;
      }
      if (!form.patient_name || !form.date) {
        setError('Person Name and Date are required to save to Vuvod.');
        return false;
      }
      setLoading(true);
      const domain = domainOf(specialty);
      const vault = vaultPathArg(vaultPath);
      try {
        const patientName = personFolderName(form);
        const episodeName = episodeFolderName(form);
        const filename = await saveReport({
          title: consultationTitle(form),
          content: text,
          reportType: 'consultation',
          patientName,
          episodeName,
          specialty: domain,
          vaultPath: vault,
          reportDate: form.date,
          appointmentDatetime: form.appointment_datetime || null,
          caseDetails: form.case_details.trim() || null,
          module: stamp?.module || null,
          promptHash: stamp?.promptHash || null,
          modelProfile: stamp?.modelProfile || null,
        });
        try {
          await extractTodosToFile({
            patientName,
            episodeName,
            specialty: domain,
            reportFilename: filename,
            content: text,
            vaultPath: vault,
          });
        } catch (e) {
          logger.warn('Failed to extract todos:', e);
        }
        await recordEpisode(form, domain, vault);
        return true;
      } catch (e) {
        logger.error('Save failed:', e);
        setError(errorText(e));
        return false;
      } finally {
        setLoading(false);
      }
    },
    [domainOf, latestRef],
  );

  const clearResult = useCallback(() => {
    setResult('');
    setThinking('');
    setStatus('idle');
    setError('');
    setGenerationStamp(null);
  }, []);

  return {
    status,
    loading,
    result,
    thinking,
    error,
    previewData,
    showPreview,
    generationStamp,
    setResult,
    setThinking,
    setError,
    setShowPreview,
    setStatus,
    setGenerationStamp,
    generateReport,
    cancelForegroundGeneration,
    generateInBackground,
    dispatchSessionDocuments,
    cancelBackgroundGeneration,
    previewReport,
    saveToVault,
    clearResult,
  };
}
