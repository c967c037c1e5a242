import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { useLatest } from '../hooks/useLatest';
import { useResetOn } from '../hooks/useResetOn';
import { Prec, type Extension } from '@codemirror/state';
import { keymap } from '@codemirror/view';
import { Loader2, Maximize2, MessageCircleQuestion, Send } from 'lucide-react';
import { IconButton, MarkdownEditor, ModalDialog, SearchableSelect } from '../components';
import { localDateKey } from '../foundation/calendarDates';
import type { DossierScope } from '../foundation/dossierNames';
import { hydrateTemplate } from '../foundation/hydrate';
import type {
  ConsultationFormData,
  ModelProfile,
  Pipeline,
  ProviderCredential,
  Snippet,
  Template,
} from '../foundation/types';
import { useDossierQa } from '../hooks/useDossierQa';
import { DossierFilters } from './DossierFilters';
import { ExpandedQuestionEditor } from './ExpandedQuestionEditor';
import { NotesContextChoice } from './NotesContextChoice';
import { QuestionAnswerBubble } from './QuestionAnswerBubble';
import { QuestionPicker } from './QuestionPicker';
import { ReferralRecipientChoice } from './ReferralRecipientChoice';
import { backgroundNotesBlock, questionSystemPrompt, type NotesChoice } from './backgroundNotes';
import { chosenProfile, questionModelOptions } from './modelOptions';
import { buildRecipient, professionalValue } from './referral';
import { effectiveScope, introText, isCompanyScope, isEpisodeScope } from './scopeKinds';
import { isReferralTemplate } from './templatePicker';
import { useCompanyDepartments } from './useCompanyDepartments';
import { useDossierNotes } from './useDossierNotes';
import { useReferralOrganisations } from './useReferralOrganisations';

export type { DossierScope };

export interface AskQuestionDialogProps {
  isOpen: boolean;
  onClose: () => void;
  scope: DossierScope;
  scopeLabel: string;
  vaultPath: string;
  profiles: ModelProfile[];
  activeProfileId: string;
  credentials: Record<string, ProviderCredential>;
  dossierQaPrompt: string;
  templates?: Template[];
  categories?: string[];
  pipelines?: Pipeline[];
  snippets?: Snippet[];
}

function yearBack(): string {
  const d = new Date();
  return localDateKey(new Date(d.getFullYear() - 1, d.getMonth(), d.getDate()));
}

// The editor keys of the question: Mod-Enter sends the latest question; in the expanded editor
// Escape also collapses it.
function questionKeys(sendRef: RefObject<() => void>, collapse: () => void): [Extension[], Extension[]] {
  const send = { key: 'Mod-Enter', run: () => (sendRef.current(), true) };
  return [
    [Prec.highest(keymap.of([send]))],
    [Prec.highest(keymap.of([send, { key: 'Escape', run: () => (collapse(), true) }]))],
  ];
}

const initialNotesChoice: NotesChoice = { company: true, person: false, agency: false };

// Free-text questions about one part of the vault, answered by a language model as a
// conversation over the scope's reports.
export function AskQuestionDialog({
  isOpen,
  onClose,
  scope,
  scopeLabel,
  vaultPath,
  profiles,
  activeProfileId,
  credentials,
  dossierQaPrompt,
  templates = [],
  categories = [],
  pipelines = [],
  snippets = [],
}: AskQuestionDialogProps) {
  const qa = useDossierQa();
  const [profileId, setProfileId] = useState(activeProfileId);
  const [question, setQuestion] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [template, setTemplate] = useState<Template | null>(null);
  const [pipeline, setPipeline] = useState<Pipeline | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [filtersOpen, setFiltersOpen] = useState(true);
  const [fromDate, setFromDate] = useState(scope.fromDate ?? yearBack());
  const [toDate, setToDate] = useState(scope.toDate ?? localDateKey(new Date()));
  const [department, setDepartment] = useState(scope.department ?? '');
  const [includeSub, setIncludeSub] = useState(scope.includeSubDepartments ?? true);
  const [includeReferences, setIncludeReferences] = useState(scope.includeReferences ?? true);
  const [orgName, setOrgName] = useState('');
  const [professionalId, setProfessionalId] = useState('');
  const [notesChoice, setNotesChoice] = useState<NotesChoice>(initialNotesChoice);

  const notes = useDossierNotes(scope.patient, scope.company, vaultPath);
  const departments = useCompanyDepartments(isCompanyScope(scope) ? scope.company : undefined, vaultPath);
  const referral = isReferralTemplate(template);
  const { organisations, loading: orgsLoading } = useReferralOrganisations(isOpen && referral, vaultPath);
  const endRef = useRef<HTMLDivElement>(null);

  // Closing ends the conversation and every choice returns to its first value.
  const { clearHistory } = qa;
  useEffect(() => {
    if (!isOpen) clearHistory();
  }, [isOpen, clearHistory]);
  useResetOn(isOpen, (open) => {
    if (open) return;
    setProfileId(activeProfileId);
    setQuestion('');
    setCategory(null);
    setTemplate(null);
    setPipeline(null);
    setExpanded(false);
    setFiltersOpen(true);
    setFromDate(scope.fromDate ?? yearBack());
    setToDate(scope.toDate ?? localDateKey(new Date()));
    setDepartment(scope.department ?? '');
    setIncludeSub(scope.includeSubDepartments ?? true);
    setIncludeReferences(scope.includeReferences ?? true);
    setOrgName('');
    setProfessionalId('');
    setNotesChoice(initialNotesChoice);
  });

  useResetOn(referral, (chosen) => {
    if (chosen) return;
    setOrgName('');
    setProfessionalId('');
  });

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [qa.history.length]);

  const profile = chosenProfile(profiles, profileId);
  const options = questionModelOptions(profile, credentials);
  const modelText = `${options.provider} / ${options.model}`;
  const busy = qa.isLoading;
  const canSend = question.trim() !== '' && !busy;

  const send = () => {
    if (question.trim() === '' || qa.isLoading) return;
    const text = question;
    setQuestion('');
    const systemPrompt = questionSystemPrompt(backgroundNotesBlock(notes, notesChoice), dossierQaPrompt);
    const sent = effectiveScope(scope, {
      department,
      includeSubDepartments: includeSub,
      fromDate,
      toDate,
      includeReferences,
    });
    const org = organisations.find((o) => o.name === orgName);
    const professional = org?.professionals.find((p, i) => professionalValue(p, i) === professionalId);
    const recipient = referral ? buildRecipient(org, professional) : undefined;
    if (pipeline) {
      void qa.askQuestionWithPipeline(
        sent,
        text,
        options,
        vaultPath,
        systemPrompt,
        pipeline,
        snippets,
        profiles,
        credentials,
        recipient,
      );
    } else {
      void qa.askQuestion(sent, text, options, vaultPath, systemPrompt, recipient);
    }
  };
  const sendRef = useLatest(send);
  const [sendKeys, expandedKeys] = useMemo(() => questionKeys(sendRef, () => setExpanded(false)), [sendRef]);

  const chooseTemplate = (t: Template) => {
    setQuestion(hydrateTemplate(t.content, snippets, {} as ConsultationFormData, templates, t.name));
    setTemplate(t);
    setPipeline(null);
  };

  const progress = qa.pipelineProgress;
  const headerActions =
    profiles.length > 1 ? (
      <SearchableSelect
        className="w-56"
        ariaLabel="Model profile"
        options={profiles.map((p) => ({ value: p.id, label: p.name }))}
        value={profile?.id ?? ''}
        onChange={setProfileId}
        disabled={busy}
      />
    ) : null;

  return (
    <ModalDialog
      isOpen={isOpen}
      title={`Ask about ${scopeLabel}`}
      onClose={onClose}
      headerActions={headerActions}
      className="h-[85vh] max-w-3xl"
      bodyClassName="flex flex-col p-0"
    >
      {isCompanyScope(scope) && (
        <DossierFilters
          open={filtersOpen}
          onToggle={() => setFiltersOpen((o) => !o)}
          fromDate={fromDate}
          toDate={toDate}
          onFromDate={setFromDate}
          onToDate={setToDate}
          departments={departments}
          department={department}
          onDepartment={setDepartment}
          includeSubDepartments={includeSub}
          onIncludeSubDepartments={setIncludeSub}
        />
      )}
      {isEpisodeScope(scope) && (
        <label className="flex items-center gap-1.5 border-b border-slate-200 px-5 py-2 text-sm text-slate-700">
          <input type="checkbox" checked={includeReferences} onChange={(e) => setIncludeReferences(e.target.checked)} />
          Include reports from linked episodes (other domains referenced from this one)
        </label>
      )}

      <div className="min-h-0 flex-1 space-y-4 overflow-auto bg-slate-50 px-5 py-4" aria-live="polite">
        {qa.contextTruncated && (
          <div className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-xs text-amber-900">
            Some older reports were omitted due to context length limits. The most recent reports are included.
          </div>
        )}
        {qa.history.length === 0 && !busy && (
          <div className="py-8 text-center text-slate-500">
            <MessageCircleQuestion className="mx-auto mb-2 h-8 w-8 text-slate-300" />
            <p className="font-medium text-slate-700">Ask a question about this dossier</p>
            <p className="text-sm">{introText(scope)}</p>
          </div>
        )}
        {qa.history.map((pair, i) => (
          <QuestionAnswerBubble key={i} question={pair.question} answer={pair.answer} />
        ))}
        {busy && (
          <div className="flex items-center gap-2 text-sm text-slate-500">
            <Loader2 className="h-4 w-4 animate-spin" />
            {progress
              ? `Step ${progress.currentStep}/${progress.totalSteps}: ${progress.currentStepName}...`
              : 'Thinking...'}
          </div>
        )}
        {qa.error && (
          <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700">
            {qa.error}
          </div>
        )}
        <div ref={endRef} />
      </div>

      <div className="space-y-2 border-t border-slate-200 px-5 py-3">
        <QuestionPicker
          templates={templates}
          categories={categories}
          pipelines={pipelines}
          category={category}
          onCategory={setCategory}
          chosenPipeline={pipeline}
          onTemplate={chooseTemplate}
          onPipeline={(p) => {
            setPipeline(p);
            if (p) setTemplate(null);
          }}
          disabled={busy}
        />
        {referral && (
          <ReferralRecipientChoice
            organisations={organisations}
            loading={orgsLoading}
            disabled={busy}
            orgName={orgName}
            professionalId={professionalId}
            onOrg={(name) => {
              setOrgName(name);
              setProfessionalId('');
            }}
            onProfessional={setProfessionalId}
          />
        )}
        <NotesContextChoice notes={notes} choice={notesChoice} onChange={setNotesChoice} />
        <div className="flex items-end gap-2">
          <div className="relative min-w-0 flex-1">
            <MarkdownEditor
              value={question}
              onChange={setQuestion}
              height={140}
              readOnly={busy}
              allowFullscreen={false}
              placeholder="Ask a question... (Cmd+Enter to send)"
              extraExtensions={sendKeys}
              ariaLabel="Question"
            />
            <IconButton
              title="Expand editor"
              onClick={() => setExpanded(true)}
              className="absolute right-1 top-1 h-7 w-7 bg-white/80"
            >
              <Maximize2 className="h-3.5 w-3.5" />
            </IconButton>
          </div>
          <IconButton
            variant="plain"
            title="Send question (Cmd+Enter)"
            disabled={!canSend}
            onClick={send}
            className="inline-flex h-10 w-10 items-center justify-center rounded-md bg-blue-600 text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50"
          >
            {busy ? <Loader2 className="h-4 w-4 animate-spin" /> : <Send className="h-4 w-4" />}
          </IconButton>
        </div>
        <p className="text-xs text-slate-500">Using {modelText} — Press Cmd+Enter to send</p>
      </div>

      {expanded && (
        <ExpandedQuestionEditor
          label={scopeLabel}
          value={question}
          onChange={setQuestion}
          readOnly={busy}
          canSend={canSend}
          onSend={send}
          onCollapse={() => setExpanded(false)}
          keys={expandedKeys}
          modelText={modelText}
        />
      )}
    </ModalDialog>
  );
}
