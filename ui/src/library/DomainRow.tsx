import { FileText, Star, Trash2 } from 'lucide-react';
import { IconButton } from '../components/IconButton';
import { SearchableSelect } from '../components/SearchableSelect';
import { cn } from '../foundation/cn';
import type { SpecialtyDefinition } from '../foundation/types';
import { domainIcons } from './domainIcons';

export interface DomainRowProps {
  domain: SpecialtyDefinition;
  onlyOne: boolean;
  promptOpen: boolean;
  onToggleStar: () => void;
  onUpdate: (fields: Partial<SpecialtyDefinition>) => void;
  onTogglePrompt: () => void;
  onDelete: () => void;
}

function deleteTitle(onlyOne: boolean, primary: boolean): string {
  if (onlyOne) return 'The vault needs at least one domain';
  if (primary) return 'Delete domain — another will take over as the fallback for saves that name no domain';
  return 'Delete domain';
}

// One domain of the vault: star, icon, name, automatic creation, own prompt and delete.
export function DomainRow({
  domain,
  onlyOne,
  promptOpen,
  onToggleStar,
  onUpdate,
  onTogglePrompt,
  onDelete,
}: DomainRowProps) {
  const starred = domain.starred === true;
  const hasPrompt = (domain.systemPrompt ?? '').trim() !== '';
  return (
    <div
      className={cn(
        'flex items-center gap-2 rounded-lg border px-2 py-1.5',
        starred ? 'border-amber-300 bg-amber-50' : 'border-slate-200',
      )}
      data-testid={`domain-${domain.name}`}
    >
      <IconButton
        variant="plain"
        isActive={starred}
        label={starred ? 'Unstar domain' : 'Star domain'}
        title={
          starred
            ? 'Starred — shows at the top of domain dropdowns. Click to unstar.'
            : 'Star this domain so it shows at the top of domain dropdowns'
        }
        onClick={onToggleStar}
        className="rounded p-1 hover:bg-slate-100 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
      >
        <Star
          aria-hidden="true"
          className={cn('h-4 w-4', starred ? 'fill-amber-400 text-amber-500' : 'text-slate-400')}
        />
      </IconButton>
      <div className="w-40 shrink-0">
        <SearchableSelect
          ariaLabel="Icon"
          value={domain.icon}
          options={domainIcons.map((i) => ({ value: i, label: i }))}
          sortOptions={false}
          onChange={(icon) => onUpdate({ icon })}
        />
      </div>
      <input
        type="text"
        aria-label="Domain name"
        value={domain.name}
        onChange={(e) => onUpdate({ name: e.target.value })}
        className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
      />
      <label className="flex items-center gap-1 text-xs text-slate-600">
        <input
          type="checkbox"
          checked={domain.alwaysCreate === true}
          disabled={domain.isPrimary === true}
          onChange={(e) => onUpdate({ alwaysCreate: e.target.checked })}
        />
        Auto-create
      </label>
      <button
        type="button"
        aria-expanded={promptOpen}
        title="Edit this domain's own system prompt"
        onClick={onTogglePrompt}
        className={cn(
          'relative inline-flex items-center gap-1 rounded-md border px-2 py-1 text-xs focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
          promptOpen ? 'border-blue-300 bg-blue-50 text-blue-800' : 'border-slate-300 text-slate-700 hover:bg-slate-50',
        )}
      >
        <FileText aria-hidden="true" className="h-3.5 w-3.5" />
        Prompt
        {hasPrompt && <span title="Prompt set" className="h-1.5 w-1.5 rounded-full bg-blue-600" />}
      </button>
      <IconButton title={deleteTitle(onlyOne, domain.isPrimary === true)} disabled={onlyOne} onClick={onDelete}>
        <Trash2 aria-hidden="true" className="h-4 w-4" />
      </IconButton>
    </div>
  );
}
