import { CreditBadge } from '../cloud';
import { AppBanners } from './AppBanners';
import { AppHeader } from './AppHeader';
import { useDialogs } from './dialogs/dialogsContext';
import { usePage } from './pageContext';
import { PrivacyBadge } from './PrivacyBadge';
import { ProfileSelector } from './ProfileSelector';

// The window's header with the banners under it (private mode, updates).
export function PageHeader() {
  const { appVersion, vaultPath, settings, settingsHook, cloud, profile, activeApiKey, privateMode } = usePage();
  const { fill, vault, updater, openLibrary, updateErrorDismissed, setUpdateErrorDismissed } = usePage();
  const { open } = useDialogs();
  return (
    <>
      <AppHeader
        appVersion={appVersion}
        privacyBadge={<PrivacyBadge vaultPath={vaultPath} privacyMode={settings.privacyMode} />}
        creditBadge={<CreditBadge me={cloud.me} loading={cloud.loading} onClick={cloud.openTopUp} />}
        profileSelector={
          <ProfileSelector
            profiles={settings.llm.profiles}
            activeProfileId={profile.id}
            hasKey={activeApiKey !== ''}
            onSwitch={(id) => void settingsHook.actions.switchActiveProfile(id)}
          />
        }
        privateMode={privateMode}
        onTogglePrivateMode={fill.togglePrivateMode}
        showVault={vault.showVault}
        onToggleVault={() => vault.setShowVault(!vault.showVault)}
        onOpenCalendar={() => open({ kind: 'calendar' })}
        onOpenTimeTracking={() => open({ kind: 'timeTracking' })}
        onOpenHealthJournal={() => open({ kind: 'healthJournal' })}
        onOpenLibrary={openLibrary}
        onOpenSettings={() => open({ kind: 'settings' })}
      />
      <AppBanners
        privateMode={privateMode}
        updateAvailable={updater.updateAvailable}
        updateVersion={updater.updateVersion}
        updating={updater.updating}
        onInstallUpdate={() => void updater.installUpdate()}
        checkError={updater.checkError}
        checkErrorDismissed={updateErrorDismissed}
        checking={updater.checkStatus === 'checking'}
        onRetryCheck={() => void updater.checkForUpdate()}
        onDismissCheckError={() => setUpdateErrorDismissed(true)}
      />
    </>
  );
}
