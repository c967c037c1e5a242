import { getEpisodeMetadata, getEpisodeReportsMetadata, getPatientMetadata, getReportContent } from '../commands';
import { DEFAULT_PRIMARY_DOMAIN, editionConfig, errorText, logger } from '../foundation';
import { buildPersonOverview, latestConsultation, sortReports } from '../foundation/personOverviewBuild';
import type { PersonOverviewData } from '../foundation/personOverviewData';
import { useBackendEvent } from './useBackendEvent';
import { useCommandAnswer } from './useCommandAnswer';
import { vaultPathArg } from '../foundation/vaultPathArg';

export interface PersonOverviewArgs {
  patient?: string | null;
  specialty?: string | null;
  episode?: string | null;
  vaultPath?: string | null;
  primarySpecialty?: string | null;
}

export interface UsePersonOverviewResult {
  data: PersonOverviewData | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

// The overview of a person and one of their episodes; rebuilt when the back end reports a change
// of a report of that episode. The last overview stays shown while another is read.
export function usePersonOverview(args: PersonOverviewArgs): UsePersonOverviewResult {
  const { patient, specialty, episode, vaultPath, primarySpecialty } = args;
  const domain = specialty || primarySpecialty || DEFAULT_PRIMARY_DOMAIN;
  const key = patient && episode ? JSON.stringify([patient, domain, episode, vaultPath ?? null]) : null;
  const overview = useCommandAnswer(
    key,
    () =>
      readOverview(patient ?? '', domain, episode ?? '', vaultPathArg(vaultPath)).catch((e: unknown) => {
        logger.error('Failed to build patient overview:', e);
        throw e;
      }),
    { keep: true },
  );
  const { reload } = overview;

  useBackendEvent('report-generation-updated', (payload) => {
    if (payload && payload.patient === patient && payload.episode === episode) reload();
  });

  return {
    data: overview.value ?? null,
    loading: overview.loading,
    error: overview.error === undefined ? null : errorText(overview.error),
    refresh: overview.reloaded,
  };
}

async function readOverview(
  person: string,
  domain: string,
  ep: string,
  vault: string | null,
): Promise<PersonOverviewData> {
  const [record, episodeMeta, reports] = await Promise.all([
    getPatientMetadata({ patient: person, vaultPath: vault }),
    getEpisodeMetadata({ patient: person, episode: ep, specialty: domain, vaultPath: vault }),
    getEpisodeReportsMetadata({ patient: person, episode: ep, specialty: domain, vaultPath: vault }),
  ]);
  const latest = latestConsultation(sortReports(reports));
  let latestText: string | null = null;
  if (latest) {
    try {
      latestText = await getReportContent({
        patient: person,
        episode: ep,
        specialty: domain,
        filename: latest.filename,
        vaultPath: vault,
      });
    } catch (e) {
      logger.warn('Overview: failed to read latest report body:', e);
    }
  }
  return buildPersonOverview({
    patient: person,
    specialty: domain,
    episode: ep,
    record,
    episodeMeta,
    reports,
    latestText,
    sickLeaveTracking: editionConfig.features.sickLeaveTracking,
    now: new Date(),
  });
}
