import { useMemo, useState } from 'react';
import { Download, Upload } from 'lucide-react';
import { Button } from '../components/Button';
import { ModalDialog } from '../components/ModalDialog';
import { cn } from '../foundation/cn';
import { CategoriesTab } from './CategoriesTab';
import { DomainsTab } from './DomainsTab';
import { placeholderExtensions } from './editorExtensions';
import { ExpandedEditor } from './ExpandedEditor';
import { InputTemplatesTab } from './InputTemplatesTab';
import { libraryTabs, type LibraryTabId } from './libraryTabs';
import type { ExpandedTarget, PromptKey } from './libraryTypes';
import { PipelinesTab } from './PipelinesTab';
import { ProfessionTypesTab } from './ProfessionTypesTab';
import { PromptTab } from './PromptTab';
import { promptTabs, promptUpdater } from './promptTabs';
import { ServerPromptsTab } from './ServerPromptsTab';
import { SnippetsTab } from './SnippetsTab';
import { TemplatesTab } from './TemplatesTab';
import { useHostedPromptList } from './useHostedPromptList';
import type { LibraryManagerDialogProps } from './LibraryManagerDialog';

const promptKeys: readonly string[] = ['systemPrompt', 'dossierQaPrompt', 'summarySystemPrompt', 'summaryUserPrompt'];

// The open library manager: tabs, footer and the expanded editor.
export function LibraryManagerPanel(props: LibraryManagerDialogProps) {
  const { tempLibrary: library, actions } = props;
  const [tab, setTab] = useState<LibraryTabId>('snippets');
  // The outcome of an import belongs to the opening it was made in: one left from an earlier
  // opening is not shown again.
  const [earlierImport] = useState(() => props.lastImportResult ?? null);
  const importResult =
    props.lastImportResult && props.lastImportResult !== earlierImport ? props.lastImportResult : null;
  const [snippetSearch, setSnippetSearch] = useState('');
  const [templateSearch, setTemplateSearch] = useState('');
  const [pipelineSearch, setPipelineSearch] = useState('');
  const [expanded, setExpanded] = useState<ExpandedTarget | null>(null);
  const [openPromptIndex, setOpenPromptIndex] = useState<number | null>(null);
  const [newDomainIcon, setNewDomainIcon] = useState('FileText');
  const [pipelineHelpOpen, setPipelineHelpOpen] = useState(false);
  const hosted = useHostedPromptList();
  const extensions = useMemo(
    () => placeholderExtensions(library.snippets, library.templates),
    [library.snippets, library.templates],
  );

  const cancel = () => {
    setExpanded(null);
    setSnippetSearch('');
    setTemplateSearch('');
    setPipelineSearch('');
    props.onClose();
  };
  const save = () => {
    props.onSave();
    props.onClose();
  };

  let expandedEditor: { title: string; value: string; onChange: (t: string) => void } | null = null;
  if (expanded?.kind === 'snippet') {
    const s = library.snippets.find((x) => x.id === expanded.id);
    if (s)
      expandedEditor = {
        title: `Editing Snippet: ${s.name}`,
        value: s.content,
        onChange: (content) => actions.updateSnippet(s.id, { content }),
      };
  } else if (expanded?.kind === 'template') {
    const t = library.templates.find((x) => x.id === expanded.id);
    if (t)
      expandedEditor = {
        title: `Editing Template: ${t.name}`,
        value: t.content,
        onChange: (content) => actions.updateTemplate(t.id, { content }),
      };
  } else if (expanded?.kind === 'prompt') {
    expandedEditor = {
      title: promptTabs[expanded.key].expandedTitle,
      value: library[expanded.key],
      onChange: promptUpdater(actions, expanded.key),
    };
  }

  return (
    <>
      <ModalDialog
        isOpen
        title="Library"
        onClose={cancel}
        className="h-[90vh] max-w-6xl"
        bodyClassName="flex min-h-0 flex-col p-0"
        testId="library-manager"
        footer={
          <div className="flex w-full items-center gap-2">
            <Button size="sm" onClick={() => void actions.exportLibrary()}>
              <Download aria-hidden="true" className="h-3.5 w-3.5" />
              Export
            </Button>
            <Button size="sm" onClick={() => void actions.importLibrary()}>
              <Upload aria-hidden="true" className="h-3.5 w-3.5" />
              Import
            </Button>
            <span className="flex-1" />
            <Button onClick={cancel}>Cancel</Button>
            <Button variant="primary" onClick={save}>
              Save
            </Button>
          </div>
        }
      >
        <div
          role="tablist"
          aria-label="Library sections"
          className="flex shrink-0 flex-wrap gap-x-1 border-b border-slate-200 px-3"
        >
          {libraryTabs.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={tab === t.id}
              onClick={() => setTab(t.id)}
              className={cn(
                '-mb-px border-b-2 px-2.5 py-2 text-xs font-medium focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
                tab === t.id
                  ? 'border-blue-600 text-blue-700'
                  : 'border-transparent text-slate-600 hover:text-slate-900',
              )}
            >
              {t.label}
            </button>
          ))}
        </div>
        {importResult && (
          <div
            role={importResult.type === 'error' ? 'alert' : 'status'}
            className={cn(
              'mx-4 mt-3 rounded-md border px-3 py-2 text-xs',
              importResult.type === 'error'
                ? 'border-red-200 bg-red-50 text-red-800'
                : 'border-emerald-200 bg-emerald-50 text-emerald-800',
            )}
          >
            {importResult.message}
          </div>
        )}
        <div role="tabpanel" className="min-h-0 flex-1 overflow-auto px-4 py-3">
          {tab === 'snippets' && (
            <SnippetsTab
              library={library}
              actions={actions}
              search={snippetSearch}
              onSearch={setSnippetSearch}
              setEditingSnippetId={props.setEditingSnippetId}
              onExpand={(id) => setExpanded({ kind: 'snippet', id })}
            />
          )}
          {tab === 'templates' && (
            <TemplatesTab
              library={library}
              actions={actions}
              search={templateSearch}
              onSearch={setTemplateSearch}
              setEditingTemplateId={props.setEditingTemplateId}
              onExpand={(id) => setExpanded({ kind: 'template', id })}
            />
          )}
          {tab === 'pipelines' && (
            <PipelinesTab
              library={library}
              actions={actions}
              modelProfileOptions={props.modelProfileOptions}
              search={pipelineSearch}
              onSearch={setPipelineSearch}
              setEditingPipelineId={props.setEditingPipelineId}
              helpOpen={pipelineHelpOpen}
              onToggleHelp={() => setPipelineHelpOpen((o) => !o)}
            />
          )}
          {tab === 'inputTemplates' && <InputTemplatesTab library={library} actions={actions} />}
          {tab === 'categories' && <CategoriesTab library={library} actions={actions} />}
          {tab === 'professionTypes' && <ProfessionTypesTab library={library} actions={actions} />}
          {tab === 'specialties' && (
            <DomainsTab
              library={library}
              actions={actions}
              openPromptIndex={openPromptIndex}
              onOpenPrompt={setOpenPromptIndex}
              newIcon={newDomainIcon}
              onNewIcon={setNewDomainIcon}
            />
          )}
          {promptKeys.includes(tab) && (
            <PromptTab
              key={tab}
              promptKey={tab as PromptKey}
              library={library}
              actions={actions}
              onExpand={() => setExpanded({ kind: 'prompt', key: tab as PromptKey })}
            />
          )}
          {tab === 'hostedPrompts' && (
            <ServerPromptsTab
              list={hosted}
              activeServerPromptId={props.activeServerPromptId}
              onUseServerPrompt={props.onUseServerPrompt}
            />
          )}
        </div>
      </ModalDialog>
      {expandedEditor && (
        <ExpandedEditor
          title={expandedEditor.title}
          value={expandedEditor.value}
          extensions={extensions}
          onChange={expandedEditor.onChange}
          onClose={() => setExpanded(null)}
        />
      )}
    </>
  );
}
