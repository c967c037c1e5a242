import type { Args, Result } from './map.gen';
import { call } from './call';

export function startBackgroundReportGeneration(
  args: Args<'start_background_report_generation'>,
): Promise<Result<'start_background_report_generation'>> {
  return call('start_background_report_generation', args);
}

export function cancelBackgroundReportGeneration(
  args: Args<'cancel_background_report_generation'>,
): Promise<Result<'cancel_background_report_generation'>> {
  return call('cancel_background_report_generation', args);
}

export function retryBackgroundReportGeneration(
  args: Args<'retry_background_report_generation'>,
): Promise<Result<'retry_background_report_generation'>> {
  return call('retry_background_report_generation', args);
}

export function cleanupOrphanGenerations(
  args: Args<'cleanup_orphan_generations'>,
): Promise<Result<'cleanup_orphan_generations'>> {
  return call('cleanup_orphan_generations', args);
}
