import { episodeLabel, reportLabel } from '../../foundation/aliases';
import type { AskQuestionContext } from '../dialogs/pageDialog';
import { nameBeforeParen } from '../vaultNaming';

// The scope and the label of a dossier question asked from a sidebar node.
export const questionContexts = {
  person: (patient: string): AskQuestionContext => ({ scope: { patient }, scopeLabel: patient }),
  episode: (patient: string, episode: string, specialty: string, primary: string): AskQuestionContext => ({
    scope: { patient, specialty: specialty || primary, episode },
    scopeLabel: episodeLabel(episode),
  }),
  report: (
    patient: string,
    episode: string,
    filename: string,
    specialty: string,
    primary: string,
  ): AskQuestionContext => ({
    scope: { patient, specialty: specialty || primary, episode, filename },
    scopeLabel: reportLabel(filename),
  }),
  specialty: (patient: string, specialty: string): AskQuestionContext => ({
    scope: { patient, specialty },
    scopeLabel: `${specialty} (${nameBeforeParen(patient)})`,
  }),
  case: (patient: string, caseId: string): AskQuestionContext => ({
    scope: { patient, caseId },
    scopeLabel: `Case (${nameBeforeParen(patient)})`,
  }),
  company: (company: string): AskQuestionContext => ({ scope: { company }, scopeLabel: `Company: ${company}` }),
  department: (company: string, department: string): AskQuestionContext => ({
    scope: { company, department, includeSubDepartments: true },
    scopeLabel: `${company} / ${department}`,
  }),
};
