import { invoke } from './invoke';

// Opens a web, mail or telephone address with the system's default handler.
export function openUrl(url: string): Promise<void> {
  return invoke('opener:open_url', { url });
}

// Shows a file in its folder in the system's file manager.
export function revealItemInDir(path: string): Promise<void> {
  return invoke('opener:reveal_item_in_dir', { path });
}

// Opens a link that the page opens in a new window.
export function openExternal(url: string): Promise<void> {
  return invoke('shell:open', { path: url });
}

// Opens a vault folder, or a document of the vault in its default application. The shell
// refuses programs and desktop launchers with "Not allowed to open: <path>".
export function openPath(path: string): Promise<void> {
  return invoke('opener:open_path', { path });
}
