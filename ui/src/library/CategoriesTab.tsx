import { AddItemForm } from './AddItemForm';
import { CategoryRow } from './CategoryRow';
import { InfoBox } from './InfoBox';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';
import { categoryUsage } from './listRules';
import { TabHeading } from './TabHeading';

export interface CategoriesTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
}

// "Categories": the labels that organise templates and snippets.
export function CategoriesTab({ library, actions }: CategoriesTabProps) {
  return (
    <div className="flex flex-col gap-3">
      <TabHeading title="Category Manager">
        Manage category labels used to organise templates and snippets. Click a category chip on a template or snippet
        to assign it.
      </TabHeading>
      <AddItemForm placeholder="New category name..." onAdd={actions.addCategory} />
      {library.categories.length === 0 && <p className="text-xs text-slate-500">No categories yet. Add one above.</p>}
      {library.categories.map((c) => (
        <CategoryRow
          key={c}
          category={c}
          description={library.categoryDescriptions[c]}
          usage={categoryUsage(
            library.templates.filter((t) => (t.categories ?? []).includes(c)).length,
            library.snippets.filter((s) => (s.categories ?? []).includes(c)).length,
          )}
          onRename={(next) => actions.renameCategory(c, next)}
          onDescribe={(label, text) => actions.updateCategoryDescription(label, text)}
          onDelete={() => actions.deleteCategory(c)}
        />
      ))}
      <InfoBox title="How Categories Work">
        <ul className="list-disc pl-4">
          <li>Categories are tags you can assign to templates and snippets</li>
          <li>Use them to filter the template dropdown in the main form</li>
          <li>Templates can also define categories in YAML frontmatter</li>
          <li>Deleting a category removes it from all templates and snippets</li>
          <li>Renaming a category updates it everywhere automatically</li>
        </ul>
      </InfoBox>
    </div>
  );
}
