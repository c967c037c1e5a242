import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { ClipboardList, History, Info, Send, UserRound } from 'lucide-react';
import { SearchableSelect } from '../components';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { useLatest } from '../hooks/useLatest';
import { getAllPersonsSummary, type PersonSummary } from '../commands';
import { cn } from '../foundation/cn';
import type { ConsultationFormData, InputTemplate, SpecialtyDefinition } from '../foundation/types';
import { appendAfterBlankLine } from './appendText';
import { CaseSection } from './CaseSection';
import { FormFieldSection } from './FormFieldSection';
import { FullscreenFieldOverlay, type FullscreenField } from './FullscreenFieldOverlay';
import { GenerationControls, type GenerationControlsProps } from './GenerationControls';
import { InputTemplateSelect } from './InputTemplateSelect';
import { SessionSection, type SessionSectionProps } from './SessionSection';

type SetFormData = (update: (prev: ConsultationFormData) => ConsultationFormData) => void;

export interface ConsultationFormProps
  extends
    Omit<GenerationControlsProps, 'persons' | 'setFormData'>,
    Omit<SessionSectionProps, 'setFormData' | 'privateMode'> {
  formData: ConsultationFormData;
  setFormData: SetFormData;
  hasReport: boolean;
  privateMode?: boolean;
  vaultPath: string;
  existingCompanies: string[];
  onSelectExistingPerson?: (folder: string) => void;
  onOpenNewPerson: () => void;
  onOpenNewCompany: () => void;
  currentSpecialty: string;
  specialties: SpecialtyDefinition[];
  onChangeSpecialty: (name: string) => void;
  onOpenOverview?: () => void;
  inputTemplates: InputTemplate[];
  onLoadPreviousConsultation?: () => void;
  canLoadPreviousConsultation: boolean;
  onAddReferral?: () => void;
  onAddTodo?: () => void;
  summarySystemPrompt: string;
  summaryUserPrompt: string;
  formScrollRef?: RefObject<HTMLDivElement | null>;
  // Goes up by one for every stored report opened into the report panel.
  reportsOpened?: number;
  children?: ReactNode;
}

// The pane width from which the form column, the report and the actions stand side by side.
const sideBySideFrom = 1120;
const noPersons: PersonSummary[] = [];

const detailsPlaceholder = 'Person demographics, work context, background history...';
const doctorPlaceholder = 'Observations, clinical findings, professional opinion...';

const toolButton =
  'inline-flex items-center gap-1 rounded-md border border-slate-300 bg-white px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50';

// In the stacked layout the pane scrolls as a whole: brings the top of `el` to the pane's top,
// unless it already shows in the upper half of the pane.
function revealInPane(pane: HTMLElement | null, el: Element | null | undefined): void {
  if (!pane || !el) return;
  const top = el.getBoundingClientRect().top - pane.getBoundingClientRect().top;
  if (top >= 0 && top <= pane.clientHeight / 2) return;
  pane.scrollTo({ top: pane.scrollTop + top, behavior: 'auto' });
}

// Follows the width of the element's own box, so the layout answers to the pane, not the window.
function usePaneWidth(ref: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(() => (typeof window === 'undefined' ? 0 : window.innerWidth));
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setWidth(el.getBoundingClientRect().width || window.innerWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const w = entries[0]?.contentRect.width;
      if (w) setWidth(w);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

// The main work surface: domain, person and case, the session, details and the professional's
// input, with the report panel (children) and the generation controls beside or below.
export function ConsultationForm(props: ConsultationFormProps) {
  const { formData, setFormData, privateMode = false, vaultPath, makeSelectionExt, formScrollRef } = props;
  const paneRef = useRef<HTMLDivElement>(null);
  const wide = usePaneWidth(paneRef) >= sideBySideFrom;
  const [fullscreen, setFullscreen] = useState<FullscreenField | null>(null);
  const reportRef = useRef<HTMLDivElement>(null);
  const actionsRef = useRef<HTMLElement>(null);

  // The work the user asked for comes into view when the layout is stacked (side by side it is
  // always in view): a report opened from the vault, the generation status once a generation
  // starts, and the report once it has finished.
  const { reportsOpened = 0, loading } = props;
  const viewRef = useLatest({ wide, hasReport: props.hasReport });
  useEffect(() => {
    if (reportsOpened > 0 && !viewRef.current.wide) revealInPane(paneRef.current, reportRef.current);
  }, [reportsOpened, viewRef]);
  const wasLoading = useRef(loading);
  useEffect(() => {
    const started = loading && !wasLoading.current;
    const finished = !loading && wasLoading.current;
    wasLoading.current = loading;
    if (viewRef.current.wide) return;
    if (started) revealInPane(paneRef.current, actionsRef.current?.querySelector('[data-generation-footer]'));
    else if (finished && viewRef.current.hasReport) revealInPane(paneRef.current, reportRef.current);
  }, [loading, viewRef]);

  // The vault's persons, for the person picker and the doctor and supervisor notes. The default
  // vault (empty path) has persons too.
  const persons =
    useCommandAnswer(vaultPath, () => getAllPersonsSummary({ vaultPath: vaultPath || null })).value ?? noPersons;

  const setField = (field: 'patient_details' | 'doctor_input') => (text: string) =>
    setFormData((prev) => ({ ...prev, [field]: text }));
  const appendTo = (field: 'patient_details' | 'doctor_input') => (text: string) =>
    setFormData((prev) => ({ ...prev, [field]: appendAfterBlankLine(prev[field], text) }));

  const specialtyOptions = [...props.specialties]
    .sort((a, b) => Number(Boolean(b.starred)) - Number(Boolean(a.starred)))
    .map((s) => ({ value: s.name, label: s.starred ? `★ ${s.name}` : s.name }));

  const formColumn = (
    <div
      ref={formScrollRef}
      className={cn('flex shrink-0 flex-col gap-3 p-3', wide && 'min-h-0 shrink overflow-auto')}
      style={wide ? { flex: `0 1 ${props.hasReport ? 26 : 34}rem`, minWidth: '20rem' } : undefined}
      data-testid="form-column"
    >
      <div className="flex items-center gap-2">
        <span className="text-[11px] font-semibold uppercase tracking-wide text-slate-600">Domain</span>
        <SearchableSelect
          className="min-w-0 flex-1"
          options={specialtyOptions}
          value={props.currentSpecialty}
          onChange={(name) => name && props.onChangeSpecialty(name)}
          sortOptions={false}
          ariaLabel="Domain"
        />
        {props.onOpenOverview && (
          <button
            type="button"
            className={toolButton}
            title="Open the person overview for the selected episode"
            onClick={props.onOpenOverview}
          >
            <UserRound className="h-3.5 w-3.5" />
            Person overview
          </button>
        )}
      </div>

      <CaseSection
        formData={formData}
        setFormData={setFormData}
        privateMode={privateMode}
        persons={persons}
        existingCompanies={props.existingCompanies}
        onSelectExistingPerson={props.onSelectExistingPerson}
        onOpenNewPerson={props.onOpenNewPerson}
        onOpenNewCompany={props.onOpenNewCompany}
      />

      <SessionSection {...props} setFormData={setFormData} privateMode={privateMode} />

      <FormFieldSection
        title="Details"
        value={formData.patient_details}
        onChange={setField('patient_details')}
        height="250px"
        placeholder={detailsPlaceholder}
        withOutline
        editorId="details"
        makeSelectionExt={makeSelectionExt}
        onExpand={() => setFullscreen('patient_details')}
        actions={
          <>
            <InputTemplateSelect
              inputTemplates={props.inputTemplates}
              field="patient_details"
              onAppend={appendTo('patient_details')}
            />
            {props.onLoadPreviousConsultation && (
              <button
                type="button"
                className={toolButton}
                disabled={!props.canLoadPreviousConsultation}
                onClick={props.onLoadPreviousConsultation}
                title={
                  props.canLoadPreviousConsultation
                    ? "Append the last session in this episode under a '# Previous Consultation' heading"
                    : 'Select an episode first'
                }
              >
                <History className="h-3.5 w-3.5" />
                Load Last Session
              </button>
            )}
          </>
        }
      />

      <FormFieldSection
        title="Doctor Input"
        titleExtra={
          <span
            title="This field is not saved. It provides instructions to the LLM for report generation."
            className="text-slate-400"
          >
            <Info
              className="h-3.5 w-3.5"
              aria-label="This field is not saved. It provides instructions to the LLM for report generation."
            />
          </span>
        }
        value={formData.doctor_input}
        onChange={setField('doctor_input')}
        height="200px"
        placeholder={doctorPlaceholder}
        withOutline={false}
        editorId="doctor_input"
        makeSelectionExt={makeSelectionExt}
        onExpand={() => setFullscreen('doctor_input')}
        actions={
          <>
            {props.onAddReferral && (
              <button
                type="button"
                className={toolButton}
                onClick={props.onAddReferral}
                title="Note a referral now — written to the person's todo.md"
              >
                <Send className="h-3.5 w-3.5" />
                Refer
              </button>
            )}
            {props.onAddTodo && (
              <button
                type="button"
                className={toolButton}
                onClick={props.onAddTodo}
                title="Add a to-do now — written to the person's todo.md"
              >
                <ClipboardList className="h-3.5 w-3.5" />
                To-do
              </button>
            )}
            <InputTemplateSelect
              inputTemplates={props.inputTemplates}
              field="doctor_input"
              onAppend={appendTo('doctor_input')}
            />
          </>
        }
      />
    </div>
  );

  const reportArea = (
    <div
      key="report"
      ref={reportRef}
      className={cn(
        'min-w-0 shrink-0 bg-slate-50',
        wide ? 'min-h-0 flex-1 shrink border-x border-slate-200' : 'border-y border-slate-200',
      )}
      style={wide ? { minWidth: '20rem' } : { height: '75vh', minHeight: '22rem' }}
      data-testid="report-area"
    >
      {props.children}
    </div>
  );

  const actions = (
    <aside
      key="actions"
      ref={actionsRef}
      className={cn('shrink-0 bg-white', wide ? 'min-h-0' : 'border-t border-slate-200')}
      style={wide ? { width: '18rem' } : undefined}
      aria-label="Generation"
    >
      <GenerationControls {...props} setFormData={setFormData} persons={persons} />
    </aside>
  );

  // The document's order is the order drawn, so that Tab follows what the eye does: side by side
  // the report stands between the form and the actions; stacked, the actions (Generate) come
  // before the report and its save buttons. Both keep their elements when the layout changes.
  return (
    <div
      ref={paneRef}
      className={cn('flex h-full min-h-0 w-full', wide ? 'flex-row' : 'flex-col overflow-auto')}
      data-layout={wide ? 'wide' : 'stacked'}
    >
      {formColumn}
      {wide ? [reportArea, actions] : [actions, reportArea]}
      {fullscreen && (
        <FullscreenFieldOverlay
          field={fullscreen}
          value={formData[fullscreen]}
          onChange={setField(fullscreen)}
          onClose={() => setFullscreen(null)}
          placeholder={fullscreen === 'patient_details' ? detailsPlaceholder : doctorPlaceholder}
          makeSelectionExt={makeSelectionExt}
        />
      )}
    </div>
  );
}
