import { useEffect, useRef, useState } from 'react';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { Library, Plus, X } from 'lucide-react';
import { listAnthropicModels, loadSettings, readExportFile, writeExportFile } from '../commands';
import { Button } from '../components/Button';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { ModalDialog } from '../components/ModalDialog';
import { cn } from '../foundation/cn';
import { errorText } from '../foundation/errors';
import { logger } from '../foundation/logger';
import { normalizePrivacyMode } from '../foundation/privacyMode';
import type { LlmSettings, ModelProfile, ProviderCredential } from '../foundation/types';
import { buildSettingsExport } from '../foundation/settingsDocument';
import { localDateKey } from '../foundation/calendarDates';
import { dialog } from '../shell';
import { ApiKeysSection } from './ApiKeysSection';
import { BulkTodoReview } from './BulkTodoReview';
import { FeaturesSection } from './FeaturesSection';
import { PrivacySection } from './PrivacySection';
import { ProfileCard } from './ProfileCard';
import { ProfileEditor } from './ProfileEditor';
import { liveAnthropicChoices, newProfile } from './profileRules';
import { storeChangedProviderKeys } from './providerKeys';
import { randomId } from './randomId';
import type { SettingsDialogProps, SettingsDialogValues } from './SettingsDialog';
import { applySettingsImport, checkSettingsFile, parseSettingsFile } from './settingsImport';
import { SettingsSection } from './SettingsSection';
import { TranscriptionSection } from './TranscriptionSection';
import { UpdatesSection } from './UpdatesSection';
import { VaultLocationSection } from './VaultLocationSection';
import { IconButton } from '../components/IconButton';

interface Banner {
  type: 'success' | 'error';
  message: string;
}

const JSON_FILTER = [{ name: 'JSON', extensions: ['json'] }];

const OPEN_MODE_MESSAGE =
  'From now on, text from this vault is sent to the AI service exactly as you wrote it — names included, no codes, no checks. Choose this only for a vault that holds your own information. You can switch back here at any time.';
const NO_VAULT_NOTE = ' Note: without a vault folder configured, this choice lasts until the app closes.';
const NEW_VAULT_MESSAGE =
  "This looks like a new vault. When you use AI features, your text is sent to the AI service you configure. 'Protect names' (recommended) replaces names with codes first — not a 100% guarantee, but the app stops and asks you when a name slips through. 'Just for me' sends your text as it is; choose that only if this vault holds your own information. You can change this any time under Settings → Privacy.";

function copyLlm(llm: LlmSettings): LlmSettings {
  const credentials: Record<string, ProviderCredential> = {};
  for (const [k, v] of Object.entries(llm.credentials)) credentials[k] = { ...v };
  return { ...llm, credentials, profiles: llm.profiles.map((p) => ({ ...p })) };
}

// The open settings dialog: a private working copy of the settings, saved only by "Save Settings".
export function SettingsDialogPanel(props: SettingsDialogProps) {
  const { settings, cloudPanel } = props;
  const [work, setWork] = useState<SettingsDialogValues>(() => ({ ...settings, llm: copyLlm(settings.llm) }));
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [banner, setBanner] = useState<Banner | null>(null);
  const [pendingImport, setPendingImport] = useState<Record<string, unknown> | null>(null);
  const [askOpenMode, setAskOpenMode] = useState(false);
  const [askNewVault, setAskNewVault] = useState(false);
  const [storingKeys, setStoringKeys] = useState(false);
  const bannerRef = useRef<HTMLDivElement>(null);

  // A message that arrives while the dialog is scrolled down is brought into view.
  useEffect(() => {
    if (banner) bannerRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [banner]);

  const llm = work.llm;
  const setLlm = (next: LlmSettings) => setWork((w) => ({ ...w, llm: next }));
  const anthropicKey = llm.credentials.anthropic?.apiKey ?? '';

  // The account's own Anthropic models while a key is there; a reply for an older key, or one
  // that arrives after the dialog closed, is dropped.
  const liveAnthropic =
    useCommandAnswer(anthropicKey || null, () =>
      listAnthropicModels({ apiKey: anthropicKey }).then(liveAnthropicChoices, (error: unknown) => {
        logger.warn('Failed to fetch Anthropic models, using static list:', error);
        return null;
      }),
    ).value ?? null;

  const updateProfile = (profile: ModelProfile) =>
    setWork((w) => ({
      ...w,
      llm: { ...w.llm, profiles: w.llm.profiles.map((p) => (p.id === profile.id ? profile : p)) },
    }));

  const deleteProfile = (id: string) => {
    if (id === llm.activeProfileId || llm.profiles.length <= 1) return;
    setLlm({ ...llm, profiles: llm.profiles.filter((p) => p.id !== id) });
    if (expandedId === id) setExpandedId(null);
  };

  // A profile just added opens at the end of the list, often below the dialog's fold: it is
  // brought into view with the focus in its name.
  const addedProfileId = useRef<string | null>(null);
  const profilesRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const id = addedProfileId.current;
    if (!id) return;
    addedProfileId.current = null;
    const cards = [...(profilesRef.current?.children ?? [])] as HTMLElement[];
    const card = cards.find((el) => el.dataset.testid === `profile-${id}`);
    card?.scrollIntoView?.({ block: 'nearest' });
    card?.querySelector<HTMLInputElement>('input[aria-label="Profile Name"]')?.focus({ preventScroll: true });
  }, [llm.profiles]);

  const addProfile = () => {
    const profile = newProfile();
    setLlm({ ...llm, profiles: [...llm.profiles, profile] });
    setExpandedId(profile.id);
    addedProfileId.current = profile.id;
  };

  const chooseFolder = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await dialog.open({
        directory: true,
        multiple: false,
        title: 'Select Vuvod Folder (e.g. in Dropbox or iCloud)',
      });
    } catch (error) {
      logger.error('Failed to select directory:', error);
      return;
    }
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!path) return;
    setWork((w) => ({ ...w, vaultPath: path }));
    try {
      const text = await loadSettings({ vaultPath: path });
      if (text === null) {
        setWork((w) => ({ ...w, privacyMode: 'protected' }));
        setAskNewVault(true);
        return;
      }
      const doc: unknown = JSON.parse(text);
      const mode = doc && typeof doc === 'object' ? (doc as Record<string, unknown>).privacyMode : undefined;
      setWork((w) => ({ ...w, privacyMode: normalizePrivacyMode(mode) }));
    } catch {
      setWork((w) => ({ ...w, privacyMode: 'protected' }));
    }
  };

  const exportSettings = async () => {
    const doc = buildSettingsExport(work);
    let path: string | null;
    try {
      path = await dialog.save({
        defaultPath: `mavrel-vault-settings-${localDateKey(new Date())}.json`,
        filters: JSON_FILTER,
      });
    } catch (error) {
      setBanner({ type: 'error', message: `Export failed: ${errorText(error)}` });
      return;
    }
    if (!path) return;
    try {
      await writeExportFile({ path, content: JSON.stringify(doc, null, 2) });
      setBanner({ type: 'success', message: 'Settings exported successfully.' });
    } catch (error) {
      setBanner({ type: 'error', message: `Export failed: ${errorText(error)}` });
    }
  };

  const importSettings = async () => {
    try {
      const chosen = await dialog.open({ multiple: false, filters: JSON_FILTER });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return;
      const data = parseSettingsFile(await readExportFile({ path }));
      checkSettingsFile(data);
      setPendingImport(data);
    } catch (error) {
      setBanner({ type: 'error', message: `Import error: ${errorText(error)}` });
    }
  };

  const confirmImport = () => {
    if (!pendingImport) return;
    const applied = applySettingsImport(work, pendingImport, randomId);
    setWork((w) => ({ ...w, ...applied }));
    setPendingImport(null);
    setBanner({ type: 'success', message: "Settings loaded! Click 'Save Settings' to apply." });
  };

  // Keys go into the credential store before the values are handed on; a key that cannot be
  // stored keeps the dialog open with the reason, so no key is lost without a word.
  const save = async () => {
    if (storingKeys) return;
    setStoringKeys(true);
    try {
      await storeChangedProviderKeys(settings.llm.credentials, work.llm.credentials);
    } catch (error) {
      logger.error('[Settings] Failed to store API keys:', error);
      setBanner({ type: 'error', message: `Failed to store API keys: ${errorText(error)}` });
      return;
    } finally {
      setStoringKeys(false);
    }
    void props.onSave({
      llm: work.llm,
      transcriptionProvider: work.transcriptionProvider,
      transcriptionModel: work.transcriptionModel,
      transcriptionMaxFileSize: work.transcriptionMaxFileSize,
      useCaseMemory: work.useCaseMemory,
      privacyMode: work.privacyMode,
      vaultPath: work.vaultPath,
    });
  };

  return (
    <>
      <ModalDialog
        isOpen
        title="Settings"
        onClose={props.onClose}
        className="max-w-3xl"
        bodyClassName="py-0"
        testId="settings-dialog"
        footer={
          <>
            <Button onClick={props.onClose}>Cancel</Button>
            <Button variant="primary" onClick={() => void save()} disabled={storingKeys}>
              Save Settings
            </Button>
          </>
        }
      >
        {banner && (
          <div
            ref={bannerRef}
            role={banner.type === 'error' ? 'alert' : 'status'}
            className={cn(
              'mt-4 flex items-start gap-2 rounded-md border px-3 py-2 text-sm',
              banner.type === 'success'
                ? 'border-emerald-200 bg-emerald-50 text-emerald-800'
                : 'border-red-200 bg-red-50 text-red-800',
            )}
          >
            <span className="flex-1">{banner.message}</span>
            <IconButton
              variant="plain"
              label="Dismiss message"
              onClick={() => setBanner(null)}
              className="rounded p-0.5 hover:bg-black/5"
            >
              <X aria-hidden="true" className="h-3.5 w-3.5" />
            </IconButton>
          </div>
        )}

        <ApiKeysSection
          credentials={llm.credentials}
          profileProviders={llm.profiles.map((p) => p.provider)}
          onChange={(provider, credential) =>
            setLlm({ ...llm, credentials: { ...llm.credentials, [provider]: credential } })
          }
        />

        <SettingsSection
          title="Model Profiles"
          note="Each profile is a configured model with its own settings. The active profile (★) is used for report generation. You can use different profiles for different tasks."
          actions={
            <Button size="sm" onClick={addProfile}>
              <Plus aria-hidden="true" className="h-3.5 w-3.5" />
              Add Profile
            </Button>
          }
        >
          <div ref={profilesRef} className="flex flex-col gap-2">
            {llm.profiles.map((profile) => {
              const isActive = profile.id === llm.activeProfileId;
              return (
                <ProfileCard
                  key={profile.id}
                  profile={profile}
                  isActive={isActive}
                  isExpanded={expandedId === profile.id}
                  canDelete={!isActive && llm.profiles.length > 1}
                  onSetActive={() => setLlm({ ...llm, activeProfileId: profile.id })}
                  onToggleExpanded={() => setExpandedId(expandedId === profile.id ? null : profile.id)}
                  onDelete={() => deleteProfile(profile.id)}
                >
                  <ProfileEditor profile={profile} liveAnthropic={liveAnthropic} onChange={updateProfile} />
                </ProfileCard>
              );
            })}
          </div>
        </SettingsSection>

        <TranscriptionSection
          values={work}
          offerGroq={work.transcriptionProvider === 'groq'}
          onChange={(values) => setWork((w) => ({ ...w, ...values }))}
        />

        <FeaturesSection
          useCaseMemory={work.useCaseMemory}
          onChange={(on) => setWork((w) => ({ ...w, useCaseMemory: on }))}
        />

        <PrivacySection
          privacyMode={work.privacyMode}
          onProtect={() => setWork((w) => ({ ...w, privacyMode: 'protected' }))}
          onRequestOpen={() => setAskOpenMode(true)}
        />

        <VaultLocationSection
          vaultPath={work.vaultPath}
          onChoose={() => void chooseFolder()}
          onReset={() => setWork((w) => ({ ...w, vaultPath: '' }))}
        />

        <UpdatesSection
          appVersion={props.appVersion}
          status={props.updateCheckStatus}
          error={props.updateCheckError}
          lastCheckedAt={props.updateLastCheckedAt}
          updateAvailable={props.updateAvailable}
          updateVersion={props.updateVersion}
          updating={props.updating}
          onCheck={props.onCheckForUpdate}
          onInstall={props.onInstallUpdate}
        />

        <div className="py-4">{cloudPanel}</div>

        <div className="pb-4">
          <BulkTodoReview llm={settings.llm} vaultPath={settings.vaultPath} />
        </div>

        <SettingsSection title="Content Library">
          <div className="flex items-center gap-3 text-xs text-slate-600">
            <p className="flex-1">
              Templates, snippets, and system prompt are managed in the <strong>Library</strong>.
            </p>
            <Button size="sm" onClick={props.onOpenLibrary}>
              <Library aria-hidden="true" className="h-3.5 w-3.5" />
              Open Library
            </Button>
          </div>
        </SettingsSection>

        <SettingsSection title="Settings Backup">
          <div className="flex items-center gap-3 text-xs text-slate-600">
            <p className="flex-1">
              Export/import model profiles and transcription settings.{' '}
              <em className="font-semibold">API Keys are NEVER exported.</em>
            </p>
            <Button size="sm" onClick={() => void exportSettings()}>
              Export
            </Button>
            <Button size="sm" onClick={() => void importSettings()}>
              Import
            </Button>
          </div>
        </SettingsSection>
      </ModalDialog>

      <ConfirmDialog
        isOpen={pendingImport !== null}
        title="Import Settings"
        message="Import technical settings? This will update your model profiles and transcription settings."
        confirmLabel="Import"
        onConfirm={confirmImport}
        onCancel={() => setPendingImport(null)}
      />
      <ConfirmDialog
        isOpen={askOpenMode}
        title="Send text without protecting names?"
        message={OPEN_MODE_MESSAGE + (work.vaultPath ? '' : NO_VAULT_NOTE)}
        confirmLabel="Send as it is"
        variant="danger"
        focusCancel
        onConfirm={() => {
          setWork((w) => ({ ...w, privacyMode: 'open' }));
          setAskOpenMode(false);
        }}
        onCancel={() => setAskOpenMode(false)}
      />
      <ConfirmDialog
        isOpen={askNewVault}
        title="Who is this vault for?"
        message={NEW_VAULT_MESSAGE}
        confirmLabel="Just for me — send as is"
        cancelLabel="Protect names (recommended)"
        focusCancel
        onConfirm={() => {
          setWork((w) => ({ ...w, privacyMode: 'open' }));
          setAskNewVault(false);
        }}
        onCancel={() => {
          setWork((w) => ({ ...w, privacyMode: 'protected' }));
          setAskNewVault(false);
        }}
      />
    </>
  );
}
