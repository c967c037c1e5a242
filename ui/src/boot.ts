import { askEarly, earlyAnswersIn, endStartAt, holdUntilStarted } from './shell';
import { editionConfig } from './foundation/edition';
import { readStoredJson, readStoredText } from './foundation/storage';
import { storageKeys } from './foundation/storageKeys';
import { vaultPathArg } from './foundation/vaultPathArg';

// The most persons of a vault that is read again at once at start, beside its cached rows.
const SMALL_VAULT = 100;
// The most the first render waits for the early answers while the sidebar is open: drawn with
// them, the sidebar's rows come with the first painted frame, not a render and a frame later.
const FIRST_RENDER_WAIT_MS = 300;

// The page's first steps, before its views are built: the answers the sidebar's first rows wait
// for are asked for now (with the arguments the views' first calls use), and until those rows are
// painted the editors' code and the calls that read the whole vault for other views wait.
const vaultPath = vaultPathArg(readStoredText(storageKeys.VAULT_PATH));
askEarly('get_cached_vault_persons', { vaultPath });
askEarly('load_settings', { vaultPath });
// A vault that held few persons when last read is read again at once as well: its walk is short,
// and with no cached rows to show the first rows wait for it.
const lastRead = readStoredJson<{ path?: unknown; persons?: unknown }>(storageKeys.VAULT_LAST_READ, {});
if (lastRead.path === (vaultPath ?? '') && typeof lastRead.persons === 'number' && lastRead.persons <= SMALL_VAULT)
  askEarly('get_vault_persons', { vaultPath });
// Calls whose answers the first rows do not show wait for them: each answer that comes in before
// those rows are painted draws the page again in their way.
holdUntilStarted([
  'get_all_persons_summary',
  'detect_vault_version',
  'list_memory_proposals',
  'get_in_progress_reports',
  'cleanup_orphan_generations',
  'load_library',
  'app:version',
  'cloud_install_id',
  'cloud_status',
  'cloud_get_credential',
]);

const shown = readStoredText(storageKeys.SHOW_VAULT);
const sidebarOpen = shown === null ? editionConfig.vault.sidebarOpenByDefault : shown === 'true';
endStartAt(sidebarOpen ? 'vault-sidebar-shown' : null, 10000);

// Resolves when the page's views may be built.
export const firstRender: Promise<void> = sidebarOpen ? earlyAnswersIn(FIRST_RENDER_WAIT_MS) : Promise.resolve();

// With the sidebar closed the form is what the first frame shows: its script is asked for now,
// beside the entry's evaluation, not once the first render asks for it.
if (!sidebarOpen) void import('./app/MainArea');
