import { X } from 'lucide-react';
import { Button, IconButton, MODAL_PANEL_EDGE } from '../../components';
import { editionConfig } from '../../foundation/edition';
import { usePersonOverview } from '../../hooks/usePersonOverview';
import { printOverview, saveOverviewAsFile } from '../../foundation/personOverviewSnapshot';
import { reportFileLabel } from '../labels';
import { MemoryEditor } from '../editors/MemoryEditor';
import { PoortwachterBar } from './PoortwachterBar';
import { WorkCapacitySection } from './WorkCapacitySection';

export interface ExtractWorkCapacityRequest {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  companyName: string;
}

export interface PersonOverviewProps {
  patient: string;
  specialty: string;
  episode: string;
  vaultPath: string;
  primarySpecialty?: string;
  openedFor?: 'post-save' | string;
  onClose?: () => void;
  onOpenReport?: (patient: string, episode: string, file: string, specialty: string) => void;
  onExtractWorkCapacity?: (request: ExtractWorkCapacityRequest) => Promise<unknown> | void;
}

// The one-screen summary of a person in one episode.
export function PersonOverview(p: PersonOverviewProps) {
  const { data, loading, error, refresh } = usePersonOverview({
    patient: p.patient,
    specialty: p.specialty,
    episode: p.episode,
    vaultPath: p.vaultPath,
    primarySpecialty: p.primarySpecialty,
  });
  const postSave = p.openedFor === 'post-save';
  const d = data;
  const open = (file: string) => p.onOpenReport?.(p.patient, p.episode, file, p.specialty);
  const canExtract = !!d && !d.workCapacityParsed && !!p.onExtractWorkCapacity && !!d.workCapacitySourceFile;
  const wc = d?.workCapacity ?? null;
  const wcKnown =
    !!wc &&
    (!!wc.hours_limitation?.applies ||
      (wc.work_resumption?.schedule ?? []).length > 0 ||
      (wc.limitations ?? []).length > 0);

  return (
    <div
      className={`flex max-h-[90vh] w-full max-w-3xl flex-col overflow-hidden rounded-lg bg-white ${MODAL_PANEL_EDGE}`}
      data-testid="person-overview"
    >
      <header className="flex items-start gap-2 border-b border-slate-200 px-5 py-3">
        <div className="min-w-0 flex-1">
          {d ? (
            <>
              <h2 className="text-base font-semibold text-slate-900">
                {d.patientName}
                {d.age !== null ? ` · ${d.age}` : ''}
              </h2>
              {(d.employer || d.department) && (
                <p className="text-sm text-slate-600">{[d.employer, d.department].filter(Boolean).join(' · ')}</p>
              )}
              {d.jobTitle && <p className="text-sm text-slate-500">{d.jobTitle}</p>}
            </>
          ) : (
            <h2 className="text-base font-semibold text-slate-900">Person overview</h2>
          )}
        </div>
        {postSave && (
          <span className="rounded bg-emerald-100 px-1.5 py-0.5 text-xs text-emerald-800">Report saved</span>
        )}
        {p.onClose && (
          <IconButton
            variant="plain"
            title="Close"
            onClick={p.onClose}
            className="rounded p-1 text-slate-500 hover:bg-slate-100"
          >
            <X className="h-4 w-4" />
          </IconButton>
        )}
      </header>
      <div className="min-h-0 flex-1 space-y-4 overflow-auto px-5 py-4 text-sm">
        {loading && !d && <p className="text-slate-500">Loading overview…</p>}
        {error && <p className="text-red-600">{`Could not load overview: ${error}`}</p>}
        {d && (
          <>
            {d.patientInfo && (
              <section>
                <h3 className="text-sm font-semibold text-slate-800">Summary</h3>
                <p className="whitespace-pre-wrap text-slate-700">{d.patientInfo}</p>
              </section>
            )}
            <MemoryEditor patient={p.patient} vaultPath={p.vaultPath} />
            {(editionConfig.features.sickLeaveTracking || wcKnown) && (
              <WorkCapacitySection
                workCapacity={wc}
                onExtract={
                  canExtract
                    ? async () => {
                        await p.onExtractWorkCapacity?.({
                          patient: p.patient,
                          specialty: d.specialty || p.specialty,
                          episode: p.episode,
                          filename: d.workCapacitySourceFile,
                          companyName: d.employer,
                        });
                        await refresh();
                      }
                    : undefined
                }
              />
            )}
            <section>
              <h3 className="text-sm font-semibold text-slate-800">
                {postSave
                  ? 'For your next session — from the report you just saved'
                  : d.openQuestionsSourceDate
                    ? `Before this session — from your last session on ${d.openQuestionsSourceDate}`
                    : 'Open questions from the last session'}
              </h3>
              {d.openQuestions.length === 0 ? (
                <p className="text-slate-500">
                  {postSave
                    ? 'No questions for next time were recorded in this report.'
                    : 'No open questions recorded in the previous session.'}
                </p>
              ) : (
                <ul>
                  {d.openQuestions.map((q, i) => (
                    <li key={i}>{`${q.checked ? '☑' : '☐'} ${q.text}`}</li>
                  ))}
                </ul>
              )}
              {d.openQuestionsSourceFile && (
                <button
                  type="button"
                  className="mt-1 text-xs text-blue-700 hover:underline"
                  onClick={() => open(d.openQuestionsSourceFile)}
                >
                  Open source report →
                </button>
              )}
            </section>
            {!d.isPreventative && d.poortwachterWeek !== null && (
              <section aria-label="Poortwachter status">
                <h3 className="text-sm font-semibold text-slate-800">Poortwachter status</h3>
                <p data-testid="poortwachter-line">
                  {`Sick since ${d.firstSickDayDate}`}
                  {d.daysSick !== null ? ` · day ${d.daysSick}` : ''}
                  {` · week ${d.poortwachterWeek}`}
                  {d.episodeClosed && <span className="ml-2 rounded bg-slate-200 px-1 text-xs">closed</span>}
                </p>
                <PoortwachterBar week={d.poortwachterWeek} />
              </section>
            )}
            <section>
              <h3 className="text-sm font-semibold text-slate-800">Recent sessions</h3>
              {d.recentReports.length === 0 ? (
                <p className="text-slate-500">No reports yet.</p>
              ) : (
                <ul>
                  {d.recentReports.map((r) => (
                    <li key={r.filename}>
                      <button type="button" className="text-blue-700 hover:underline" onClick={() => open(r.filename)}>
                        {reportFileLabel(r.filename)}
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </section>
            {(d.caseId || d.references.length > 0) && (
              <section>
                <h3 className="text-sm font-semibold text-slate-800">Linked context</h3>
                {d.caseId && <p>{`Case: ${d.caseId}`}</p>}
                {d.references.map((r) => (
                  <p
                    key={`${r.specialty}/${r.episode}`}
                  >{`Reference: ${r.specialty} / ${r.episode}${r.note ? ` — ${r.note}` : ''}`}</p>
                ))}
              </section>
            )}
          </>
        )}
      </div>
      <footer className="flex justify-end gap-2 border-t border-slate-200 bg-slate-50 px-5 py-3">
        <Button variant="secondary" disabled={!d} onClick={() => d && printOverview(d)}>
          Print / Save as PDF
        </Button>
        <Button variant="secondary" disabled={!d} onClick={() => d && void saveOverviewAsFile(d).catch(() => {})}>
          Export as HTML
        </Button>
      </footer>
    </div>
  );
}
