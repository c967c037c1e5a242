import { useMemo } from 'react';
import { Maximize2, RotateCcw } from 'lucide-react';
import { Button } from '../components/Button';
import { MarkdownEditor } from '../components/MarkdownEditor';
import { placeholderExtensions } from './editorExtensions';
import type { LibraryManagerActions, LibraryWorkingCopy, PromptKey } from './libraryTypes';
import { PromptInfo } from './PromptInfo';
import { promptResetter, promptTabs, promptUpdater } from './promptTabs';
import { TabHeading } from './TabHeading';

export interface PromptTabProps {
  promptKey: PromptKey;
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
  onExpand: () => void;
}

// One of the four prompt tabs: the prompt in an editor, with expand and reset.
export function PromptTab({ promptKey, library, actions, onExpand }: PromptTabProps) {
  const config = promptTabs[promptKey];
  const extensions = useMemo(
    () => placeholderExtensions(library.snippets, library.templates),
    [library.snippets, library.templates],
  );
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-start gap-2">
        <TabHeading title={config.heading} className="flex-1">
          {config.explanation}
        </TabHeading>
        <Button size="sm" onClick={onExpand}>
          <Maximize2 aria-hidden="true" className="h-3.5 w-3.5" />
          Expand editor
        </Button>
        <Button size="sm" variant="ghost" onClick={promptResetter(actions, promptKey)}>
          <RotateCcw aria-hidden="true" className="h-3.5 w-3.5" />
          Reset to Default
        </Button>
      </div>
      <MarkdownEditor
        value={library[promptKey]}
        onChange={promptUpdater(actions, promptKey)}
        height={300}
        showOutline
        extraExtensions={extensions}
        ariaLabel={config.heading}
      />
      <PromptInfo promptKey={promptKey} snippets={library.snippets} />
    </div>
  );
}
