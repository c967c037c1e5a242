// What the library manager reads of the library hook: the working copy and the actions.
import type {
  InputTemplate,
  Pipeline,
  PipelineStep,
  Snippet,
  SpecialtyDefinition,
  Template,
} from '../foundation/types';

export interface LibraryWorkingCopy {
  snippets: Snippet[];
  templates: Template[];
  categories: string[];
  categoryDescriptions: Record<string, string>;
  professionTypes: string[];
  specialties: SpecialtyDefinition[];
  inputTemplates: InputTemplate[];
  pipelines: Pipeline[];
  systemPrompt: string;
  selectedTemplateId: string;
  dossierQaPrompt: string;
  summarySystemPrompt: string;
  summaryUserPrompt: string;
  editingSnippetId: string | null;
  editingTemplateId: string | null;
  editingPipelineId: string | null;
}

export type StepMove = 'up' | 'down';

export interface LibraryManagerActions {
  addSnippet: () => void;
  updateSnippet: (id: string, fields: Partial<Snippet>) => void;
  deleteSnippet: (id: string) => void;
  copySnippet: (id: string) => void;
  toggleSnippetStarred: (id: string) => void | Promise<void>;
  toggleSnippetCategory: (id: string, category: string) => void;

  addTemplate: () => void;
  updateTemplate: (id: string, fields: Partial<Template>) => void;
  deleteTemplate: (id: string) => void;
  copyTemplate: (id: string) => void;
  toggleTemplateStarred: (id: string) => void | Promise<void>;
  toggleTemplateCategory: (id: string, category: string) => void;

  addInputTemplate: (field: string) => void;
  updateInputTemplate: (id: string, fields: Partial<InputTemplate>) => void;
  deleteInputTemplate: (id: string) => void;
  setDefaultInputTemplate: (id: string) => void;

  addCategory: (name: string) => void;
  renameCategory: (oldName: string, newName: string) => void;
  deleteCategory: (name: string) => void;
  updateCategoryDescription: (name: string, description: string) => void;

  addProfessionType: (name: string) => void;
  renameProfessionType: (oldName: string, newName: string) => void;
  deleteProfessionType: (name: string) => void;

  addPipeline: () => void;
  updatePipeline: (id: string, fields: Partial<Pipeline>) => void;
  deletePipeline: (id: string) => void;
  copyPipeline: (id: string) => void;
  togglePipelineStarred: (id: string) => void | Promise<void>;
  togglePipelineCategory: (id: string, category: string) => void;
  addPipelineStep: (pipelineId: string) => void;
  updatePipelineStep: (pipelineId: string, stepId: string, fields: Partial<PipelineStep>) => void;
  deletePipelineStep: (pipelineId: string, stepId: string) => void;
  movePipelineStep: (pipelineId: string, stepId: string, direction: StepMove) => void;

  addSpecialty: (name: string, icon?: string) => void;
  updateSpecialty: (index: number, fields: Partial<SpecialtyDefinition>) => void;
  deleteSpecialty: (index: number) => void;
  toggleSpecialtyStar: (index: number) => void;
  resetSpecialties: () => void;

  updateSystemPrompt: (text: string) => void;
  resetSystemPrompt: () => void;
  updateDossierQaPrompt: (text: string) => void;
  resetDossierQaPrompt: () => void;
  updateSummarySystemPrompt: (text: string) => void;
  resetSummarySystemPrompt: () => void;
  updateSummaryUserPrompt: (text: string) => void;
  resetSummaryUserPrompt: () => void;

  exportLibrary: () => void | Promise<void>;
  importLibrary: () => void | Promise<void>;
}

export interface ModelProfileOption {
  id: string;
  name: string;
}

export interface LibraryImportResult {
  type: 'success' | 'error';
  message: string;
}

// A hosted prompt as the server-prompt list shows it.
export interface HostedPromptEntry {
  prompt_id: string;
  model: string | null;
  environment: string | null;
  variables: string[];
  body_only_variables: string[];
}

export type PromptKey = 'systemPrompt' | 'dossierQaPrompt' | 'summarySystemPrompt' | 'summaryUserPrompt';

// What the expanded editor is open on.
export type ExpandedTarget =
  { kind: 'snippet'; id: string } | { kind: 'template'; id: string } | { kind: 'prompt'; key: PromptKey };
