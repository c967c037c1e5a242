import { useCallback, useEffect, useRef, useState } from 'react';
import { getEpisodeMetadata, getEpisodeReportsMetadata, getPatientMetadata, getReportContent } from '../commands';
import { DEFAULT_PRIMARY_DOMAIN, editionConfig, errorText, logger } from '../foundation';
import { buildPersonOverview, latestConsultation, sortReports } from '../foundation/personOverviewBuild';
import type { PersonOverviewData } from '../foundation/personOverviewData';
import { useBackendEvent } from './useBackendEvent';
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
// of a report of that episode.
export function usePersonOverview(args: PersonOverviewArgs): UsePersonOverviewResult {
  const { patient, specialty, episode, vaultPath, primarySpecialty } = args;
  const [data, setData] = useState<PersonOverviewData | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latestArgs = useRef(args);
  latestArgs.current = args;

  const refresh = useCallback(async () => {
    const a = latestArgs.current;
    if (!a.patient || !a.episode) return;
    const person = a.patient;
    const ep = a.episode;
    const domain = a.specialty || a.primarySpecialty || DEFAULT_PRIMARY_DOMAIN;
    const vault = vaultPathArg(a.vaultPath);
    setLoading(true);
    setError(null);
    try {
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
      setData(
        buildPersonOverview({
          patient: person,
          specialty: domain,
          episode: ep,
          record,
          episodeMeta,
          reports,
          latestText,
          sickLeaveTracking: editionConfig.features.sickLeaveTracking,
          now: new Date(),
        }),
      );
    } catch (e) {
      logger.error('Failed to build patient overview:', e);
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [patient, specialty, episode, vaultPath, primarySpecialty, refresh]);

  useBackendEvent('report-generation-updated', (payload) => {
    const a = latestArgs.current;
    if (payload && payload.patient === a.patient && payload.episode === a.episode) void refresh();
  });

  return { data, loading, error, refresh };
}
