import type { PipelineStep } from './index';
import { replaceMarkdownSection } from './markdownSections';

// The record of a pipeline run and the text a report pipeline ends with.

export interface PipelineTraceStep {
  stepId: string;
  stepName: string;
  modelUsed: string;
  output: string;
  skippedRemaining: boolean;
  durationMs: number;
}

export interface PipelineTrace {
  pipelineName: string;
  steps: PipelineTraceStep[];
  totalDurationMs: number;
}

export interface RanStep {
  step: PipelineStep;
  output: string;
  stopped: boolean;
}

// The final text of a report pipeline. A run cut short by a stop text keeps the first step's
// output. Otherwise, when a later step declares a section, the first output is returned whole with
// that section replaced by the last output, so a step that rewrites one section never turns the
// report into that section alone; the latest step that declares a section decides which.
export function pipelineFinalText(ran: RanStep[]): string {
  if (ran.length === 0) return '';
  const last = ran[ran.length - 1];
  if (ran.length === 1) return last.output;
  const first = ran[0].output;
  if (last.stopped) return first;
  for (let i = ran.length - 1; i >= 1; i--) {
    const section = ran[i].step.extractSection;
    if (section) return replaceMarkdownSection(first, section, last.output);
  }
  return last.output;
}
