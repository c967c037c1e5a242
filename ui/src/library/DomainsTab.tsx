import { useMemo, useState } from 'react';
import { Plus, RotateCcw } from 'lucide-react';
import { Button } from '../components/Button';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { SearchableSelect } from '../components/SearchableSelect';
import { DomainRow } from './DomainRow';
import { domainIcons } from './domainIcons';
import { placeholderExtensions } from './editorExtensions';
import { InfoBox } from './InfoBox';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';

export interface DomainsTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
  openPromptIndex: number | null;
  onOpenPrompt: (index: number | null) => void;
  newIcon: string;
  onNewIcon: (icon: string) => void;
}

// "Domains": the vault's list of domain folders.
export function DomainsTab({ library, actions, openPromptIndex, onOpenPrompt, newIcon, onNewIcon }: DomainsTabProps) {
  const [newName, setNewName] = useState('');
  const [confirmReset, setConfirmReset] = useState(false);
  const extensions = useMemo(
    () => placeholderExtensions(library.snippets, library.templates),
    [library.snippets, library.templates],
  );
  const domains = library.specialties;
  const open = openPromptIndex !== null ? domains[openPromptIndex] : undefined;

  const add = () => {
    const name = newName.trim();
    if (!name) return;
    actions.addSpecialty(name, newIcon);
    setNewName('');
    onNewIcon('FileText');
  };

  return (
    <div className="flex flex-col gap-3">
      <InfoBox title="Domains">
        <p>
          Manage the list of domain folders available in person dossiers. Each domain can hold episodes with specialist
          correspondence, lab results, and medical imaging. All domains use episode-based organisation.{' '}
          <strong>Star</strong> the ones you use most and they rise to the top of every domain dropdown — star as many
          as you like. Renaming does not touch existing vault folders.
        </p>
      </InfoBox>
      <div className="flex flex-col gap-1.5">
        {domains.map((domain, index) => (
          <DomainRow
            key={index}
            domain={domain}
            onlyOne={domains.length <= 1}
            promptOpen={openPromptIndex === index}
            onToggleStar={() => actions.toggleSpecialtyStar(index)}
            onUpdate={(fields) => actions.updateSpecialty(index, fields)}
            onTogglePrompt={() => onOpenPrompt(openPromptIndex === index ? null : index)}
            onDelete={() => {
              if (openPromptIndex !== null) onOpenPrompt(null);
              actions.deleteSpecialty(index);
            }}
          />
        ))}
      </div>
      {open && openPromptIndex !== null && (
        <div className="rounded-md border border-slate-200 p-3 text-xs">
          <p className="mb-2 text-slate-600">
            Optional system prompt for <strong>{open.name}</strong>. It is combined with the master System Prompt at
            generation time. Leave empty to use the master prompt alone.
          </p>
          <MarkdownEditor
            value={open.systemPrompt ?? ''}
            onChange={(systemPrompt) => actions.updateSpecialty(openPromptIndex, { systemPrompt })}
            height={220}
            extraExtensions={extensions}
            ariaLabel={`System prompt for ${open.name}`}
          />
        </div>
      )}
      <form
        className="flex items-center gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          add();
        }}
      >
        <input
          type="text"
          aria-label="New domain name..."
          placeholder="New domain name..."
          value={newName}
          onChange={(e) => setNewName(e.target.value)}
          className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1.5 text-sm"
        />
        <div className="w-40">
          <SearchableSelect
            ariaLabel="New domain icon"
            value={newIcon}
            sortOptions={false}
            options={domainIcons.map((i) => ({ value: i, label: i }))}
            onChange={onNewIcon}
          />
        </div>
        <Button size="sm" type="submit">
          <Plus aria-hidden="true" className="h-3.5 w-3.5" />
          Add
        </Button>
      </form>
      <div>
        <Button size="sm" variant="ghost" onClick={() => setConfirmReset(true)}>
          <RotateCcw aria-hidden="true" className="h-3.5 w-3.5" />
          Reset to Defaults
        </Button>
      </div>
      <ConfirmDialog
        isOpen={confirmReset}
        title="Reset Domains"
        message="Reset domains to defaults? This will replace your current list."
        variant="danger"
        confirmLabel="Confirm"
        onConfirm={() => {
          actions.resetSpecialties();
          onOpenPrompt(null);
          setConfirmReset(false);
        }}
        onCancel={() => setConfirmReset(false)}
      />
    </div>
  );
}
