import type { DossierScope } from '../../foundation/dossierNames';

// The fields of a person target shared by many dialogs.
export interface EpisodeTarget {
  patient: string;
  specialty: string;
  episode: string;
}

// The person editor either edits a person's folder or creates a new person; a person created
// from the form's "New person" fills the form once saved.
export interface PersonModalTarget {
  patient?: string;
  fillForm?: boolean;
}

// A case an episode can be linked to.
export interface CaseOption {
  id: string;
  label: string;
}

export type MoveItemTarget =
  | { kind: 'episode'; patient: string; fromSpecialty: string; episode: string }
  | { kind: 'report'; patient: string; fromSpecialty: string; fromEpisode: string; filename: string };

export interface AskQuestionContext {
  scope: DossierScope;
  scopeLabel: string;
}

// Every dialog the page's views open, with what it is opened on. A dialog that has arguments
// carries them as `target`, so they never mix with the kind.
export type PageDialog =
  | { kind: 'settings' }
  | { kind: 'library' }
  | { kind: 'calendar' }
  | { kind: 'timeTracking' }
  | { kind: 'healthJournal' }
  | { kind: 'fullscreenEditor' }
  | { kind: 'addReferral' }
  | { kind: 'addTodo' }
  | { kind: 'newCompany' }
  | { kind: 'firstSickDayWarning' }
  | { kind: 'companyEditor'; target: { company: string } }
  | { kind: 'personEditor'; target: PersonModalTarget }
  | { kind: 'addDomain'; target: { patient: string } }
  | { kind: 'newCase'; target: { patient: string } }
  | { kind: 'linkToCase'; target: EpisodeTarget & { cases: CaseOption[] } }
  | { kind: 'newEpisode'; target: { patient: string; specialty: string } }
  | { kind: 'newSession'; target: EpisodeTarget }
  | { kind: 'closeEpisode'; target: EpisodeTarget }
  | { kind: 'editEpisode'; target: EpisodeTarget }
  | { kind: 'editCase'; target: { patient: string; caseId: string } }
  | { kind: 'moveItem'; target: MoveItemTarget }
  | { kind: 'episodeReferences'; target: EpisodeTarget }
  | { kind: 'correspondence'; target: EpisodeTarget }
  | { kind: 'medicalHistory'; target: EpisodeTarget }
  | { kind: 'askQuestion'; target: AskQuestionContext };

export type DialogKind = PageDialog['kind'];
export type DialogOf<K extends DialogKind> = Extract<PageDialog, { kind: K }>;
// The target of each kind that is opened on one.
export type DialogTargets = {
  [D in PageDialog as D extends { target: unknown } ? D['kind'] : never]: D extends { target: infer T } ? T : never;
};
export type TargetKind = keyof DialogTargets;
export type TargetOf<K extends TargetKind> = DialogTargets[K];
