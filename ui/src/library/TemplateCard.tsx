import type { Extension } from '@codemirror/state';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { parseTemplateFrontmatter } from '../foundation/frontmatter';
import type { Template } from '../foundation/types';
import { LibraryItemCard } from './LibraryItemCard';

export interface TemplateCardProps {
  template: Template;
  categories: readonly string[];
  isEditing: boolean;
  extensions: readonly Extension[];
  unknownWarning: string | null;
  onUpdate: (fields: Partial<Template>) => void;
  onToggleEditing: () => void;
  onToggleStar: () => void;
  onCopy: () => void;
  onDelete: () => void;
  onToggleCategory: (category: string) => void;
  onExpand: () => void;
}

function frontmatterText(value: string | string[] | undefined): string {
  if (value === undefined) return '';
  return Array.isArray(value) ? value.join(', ') : value;
}

// One report template: name, buttons, and while edited its categories, front-matter line,
// editor and the unknown-placeholder warning.
export function TemplateCard(props: TemplateCardProps) {
  const { template, isEditing } = props;
  const fm = isEditing ? (parseTemplateFrontmatter(template.content).frontmatter ?? {}) : {};
  const meta = [
    frontmatterText(fm.description),
    fm.optimised_for !== undefined ? `Optimised for: ${frontmatterText(fm.optimised_for)}` : '',
    fm.author !== undefined ? `Author: ${frontmatterText(fm.author)}` : '',
  ].filter((t) => t !== '');
  return (
    <LibraryItemCard
      testId={`template-${template.id}`}
      noun="template"
      name={template.name}
      nameLabel="Template name"
      namePlaceholder="Template Name"
      categories={props.categories}
      selectedCategories={template.categories ?? []}
      starred={template.starred === true}
      isEditing={isEditing}
      onRename={(name) => props.onUpdate({ name })}
      onToggleEditing={props.onToggleEditing}
      onToggleStar={props.onToggleStar}
      onCopy={props.onCopy}
      onDelete={props.onDelete}
      onToggleCategory={props.onToggleCategory}
      onExpand={props.onExpand}
    >
      {meta.length > 0 && <p className="text-xs text-slate-600">{meta.join(' · ')}</p>}
      <MarkdownEditor
        value={template.content}
        onChange={(content) => props.onUpdate({ content })}
        height={200}
        variant="inline"
        showOutline
        frontmatter
        extraExtensions={props.extensions}
        ariaLabel="Template content"
      />
      {props.unknownWarning && (
        <p role="alert" className="text-xs text-amber-700">
          {props.unknownWarning}
        </p>
      )}
    </LibraryItemCard>
  );
}
