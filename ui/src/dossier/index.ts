// Questions about a dossier: the dialog and its answer bubble.
export { AskQuestionDialog } from './AskQuestionDialog';
export type { AskQuestionDialogProps, DossierScope } from './AskQuestionDialog';
export { QuestionAnswerBubble } from './QuestionAnswerBubble';
export type { QuestionAnswerBubbleProps } from './QuestionAnswerBubble';
export type { ReferralOrganisation } from './referral';
