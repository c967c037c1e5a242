import type { OrphanCleanupReport, ReportLocation } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function startBackgroundReportGeneration(
  args: Args<'start_background_report_generation'>,
): Promise<ReportLocation> {
  return call('start_background_report_generation', args);
}

export function cancelBackgroundReportGeneration(args: Args<'cancel_background_report_generation'>): Promise<null> {
  return call('cancel_background_report_generation', args);
}

export function retryBackgroundReportGeneration(args: Args<'retry_background_report_generation'>): Promise<null> {
  return call('retry_background_report_generation', args);
}

export function cleanupOrphanGenerations(args: Args<'cleanup_orphan_generations'>): Promise<OrphanCleanupReport> {
  return call('cleanup_orphan_generations', args);
}
