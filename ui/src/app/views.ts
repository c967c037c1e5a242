// The views of the other page folders that the page's panes mount (the dialog host loads its
// dialogs as scripts of their own, see dialogViews).
export { VaultSidebarPane } from '../vault/tree/VaultSidebarPane';
export { FilesView } from '../components';
export { ItemPicker } from '../vault/editors/ItemPicker';
