import type { VaultIndex } from '../../commands';
import type { VaultSidebarProps } from './sidebarTypes';
import { useSidebarTree } from './useSidebarTree';
import { VaultSidebar } from './VaultSidebar';

// What the sidebar keeps itself: the search text and the open nodes of the tree.
type OwnState =
  | 'vaultIndex'
  | 'searchQuery'
  | 'shownQuery'
  | 'onSearchChange'
  | 'expandedPersons'
  | 'expandedSpecialties'
  | 'expandedEpisodes'
  | 'expandedCases'
  | 'onTogglePerson'
  | 'onToggleSpecialty'
  | 'onToggleEpisode'
  | 'onToggleCase'
  | 'onCollapseAll';

export interface VaultSidebarPaneProps extends Omit<VaultSidebarProps, OwnState> {
  // The whole index; the pane narrows it by its own search text.
  vaultIndex: VaultIndex;
}

// The sidebar with its search and open nodes held here, so typing in its search box renders
// the sidebar and nothing around it.
export function VaultSidebarPane({ vaultIndex, ...rest }: VaultSidebarPaneProps) {
  // The cached rows shown at start are not prepared for search: the fresh read replaces them.
  const tree = useSidebarTree(vaultIndex, rest.indexFresh ?? true);
  return (
    <VaultSidebar
      {...rest}
      vaultIndex={tree.filteredVaultIndex}
      searchQuery={tree.searchQuery}
      shownQuery={tree.shownQuery}
      onSearchChange={tree.setSearchQuery}
      expandedPersons={tree.expandedPersons}
      expandedSpecialties={tree.expandedSpecialties}
      expandedEpisodes={tree.expandedEpisodes}
      expandedCases={tree.expandedCases}
      onTogglePerson={tree.togglePerson}
      onToggleSpecialty={tree.toggleSpecialty}
      onToggleEpisode={tree.toggleEpisode}
      onToggleCase={tree.toggleCase}
      onCollapseAll={tree.collapseAll}
    />
  );
}
