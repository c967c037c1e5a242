import { CreditBadge } from '../cloud';
import { AppBanners } from './AppBanners';
import { AppHeader } from './AppHeader';
import { useDialogs } from './dialogs/dialogsContext';
import { useHeader, usePageGetter } from './pageContext';
import { PrivacyBadge } from './PrivacyBadge';
import { ProfileSelector } from './ProfileSelector';

// The window's header with the banners under it (private mode, updates). It draws from its
// slice of the page state, and runs its actions on the page state of the moment they are used,
// so a change of the page that the header does not show does not draw it again.
export function PageHeader() {
  const h = useHeader();
  const page = usePageGetter();
  const { open } = useDialogs();
  return (
    <>
      <AppHeader
        appVersion={h.appVersion}
        privacyBadge={<PrivacyBadge vaultPath={h.vaultPath} privacyMode={h.privacyMode} />}
        creditBadge={<CreditBadge me={h.creditMe} loading={h.creditLoading} onClick={() => page().cloud.openTopUp()} />}
        profileSelector={
          <ProfileSelector
            profiles={h.profiles}
            activeProfileId={h.activeProfileId}
            hasKey={h.hasKey}
            onSwitch={(id) => void page().settingsHook.actions.switchActiveProfile(id)}
          />
        }
        privateMode={h.privateMode}
        onTogglePrivateMode={() => page().fill.togglePrivateMode()}
        showVault={h.showVault}
        onToggleVault={() => page().vault.setShowVault(!page().vault.showVault)}
        onOpenCalendar={() => open({ kind: 'calendar' })}
        onOpenTimeTracking={() => open({ kind: 'timeTracking' })}
        onOpenHealthJournal={() => open({ kind: 'healthJournal' })}
        onOpenLibrary={() => page().openLibrary()}
        onOpenSettings={() => open({ kind: 'settings' })}
      />
      <AppBanners
        privateMode={h.privateMode}
        updateAvailable={h.updateAvailable}
        updateVersion={h.updateVersion}
        updating={h.updating}
        onInstallUpdate={() => void page().updater.installUpdate()}
        checkError={h.checkError}
        checkErrorDismissed={h.checkErrorDismissed}
        checking={h.checking}
        onRetryCheck={() => void page().updater.checkForUpdate()}
        onDismissCheckError={() => page().setUpdateErrorDismissed(true)}
      />
    </>
  );
}
