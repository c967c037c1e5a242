import { useMemo } from 'react';
import { Plus } from 'lucide-react';
import { Button } from '../components/Button';
import { parseTemplateFrontmatter } from '../foundation/frontmatter';
import { RESERVED_PLACEHOLDERS, findUnknownPlaceholders } from '../foundation/placeholders';
import type { Template } from '../foundation/types';
import { CopyChip } from './CopyChip';
import { placeholderExtensions } from './editorExtensions';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';
import { matchesAny, searchNeedle, sortByName, unknownPlaceholderWarning } from './listRules';
import { SearchField } from './SearchField';
import { TemplateCard } from './TemplateCard';
import { TabHeading } from './TabHeading';

export interface TemplatesTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
  search: string;
  onSearch: (text: string) => void;
  setEditingTemplateId: (id: string | null) => void;
  onExpand: (id: string) => void;
}

export const templatePlaceholderChips = [
  'person_name',
  'date_of_birth',
  'company_name',
  'first_sick_day_date',
  'person_details',
  'professional_input',
  'transcription',
  'Language',
  'date',
  'professional_name',
  'supervisor',
];

function description(t: Template): string {
  const d = parseTemplateFrontmatter(t.content).frontmatter?.description;
  return Array.isArray(d) ? d.join(', ') : (d ?? '');
}

// "Templates": report structures with {{placeholders}}.
export function TemplatesTab({
  library,
  actions,
  search,
  onSearch,
  setEditingTemplateId,
  onExpand,
}: TemplatesTabProps) {
  const needle = searchNeedle(search);
  const shown = sortByName(library.templates).filter((t) => matchesAny(needle, t.name, t.content, description(t)));
  const extensions = useMemo(
    () => placeholderExtensions(library.snippets, library.templates),
    [library.snippets, library.templates],
  );
  const snippetNames = library.snippets.map((s) => s.name);
  const templateNames = library.templates.map((t) => t.name);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-start gap-3">
        <TabHeading title="Report Templates" className="flex-1">
          Define report structures with {'{{placeholders}}'} for person data.
        </TabHeading>
        <Button size="sm" variant="primary" onClick={actions.addTemplate}>
          <Plus aria-hidden="true" className="h-3.5 w-3.5" />
          Add Template
        </Button>
      </div>
      <SearchField value={search} onChange={onSearch} placeholder="Search templates..." />
      {shown.length === 0 && (
        <p className="text-xs text-slate-500">
          {needle
            ? `No templates matching "${search.trim()}".`
            : 'No templates yet. Click "Add Template" to create one.'}
        </p>
      )}
      {shown.map((template) => {
        const editing = library.editingTemplateId === template.id;
        return (
          <TemplateCard
            key={template.id}
            template={template}
            categories={library.categories}
            isEditing={editing}
            extensions={extensions}
            unknownWarning={
              editing
                ? unknownPlaceholderWarning(
                    findUnknownPlaceholders(template.content, RESERVED_PLACEHOLDERS, snippetNames, templateNames),
                  )
                : null
            }
            onUpdate={(fields) => actions.updateTemplate(template.id, fields)}
            onToggleEditing={() => setEditingTemplateId(editing ? null : template.id)}
            onToggleStar={() => void actions.toggleTemplateStarred(template.id)}
            onCopy={() => actions.copyTemplate(template.id)}
            onDelete={() => actions.deleteTemplate(template.id)}
            onToggleCategory={(c) => actions.toggleTemplateCategory(template.id, c)}
            onExpand={() => onExpand(template.id)}
          />
        );
      })}
      <div className="rounded-md border border-blue-100 bg-blue-50/60 p-3 text-xs text-slate-700">
        <h4 className="mb-1 font-semibold text-slate-900">Available Placeholders</h4>
        <p className="mb-2">
          Click to copy, then paste into your template editor. Legacy names ({'{{patient_name}}'},{' '}
          {'{{patient_details}}'}, {'{{doctor_input}}'}, {'{{opmerking}}'}, {'{{opmerking_arts}}'},{' '}
          {'{{nameCompanyDoctor}}'}) keep working as permanent aliases.
        </p>
        <div className="flex flex-wrap gap-1">
          {templatePlaceholderChips.map((p) => (
            <CopyChip key={p} text={`{{${p}}}`} />
          ))}
        </div>
        {library.snippets.length > 0 && (
          <>
            <h5 className="mb-1 mt-2 font-medium text-slate-800">Custom Snippets</h5>
            <div className="flex flex-wrap gap-1">
              {library.snippets.map((s) => (
                <CopyChip key={s.id} text={`{{${s.name}}}`} />
              ))}
            </div>
          </>
        )}
        {library.templates.length > 0 && (
          <>
            <h5 className="mb-1 mt-2 font-medium text-slate-800">Templates</h5>
            <div className="flex flex-wrap gap-1">
              {library.templates.map((t) => (
                <CopyChip key={t.id} text={`{{${t.name}}}`} />
              ))}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
