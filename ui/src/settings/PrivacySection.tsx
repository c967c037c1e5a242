import type { PrivacyMode } from '../foundation/types';
import { SettingsSection } from './SettingsSection';

export interface PrivacySectionProps {
  privacyMode: PrivacyMode;
  onProtect: () => void;
  // Asks first; the mode changes only when the user confirms.
  onRequestOpen: () => void;
}

// "Privacy": protect names (the default) or send text as it is.
export function PrivacySection({ privacyMode, onProtect, onRequestOpen }: PrivacySectionProps) {
  return (
    <SettingsSection
      title="Privacy"
      note="When you use AI features, your text is sent to the AI service you configure. This choice belongs to THIS vault and travels with it."
    >
      <div role="radiogroup" aria-label="Privacy" className="flex flex-col gap-2 text-xs">
        <label className="flex items-start gap-2 rounded-md border border-slate-200 p-2">
          <input
            type="radio"
            name="privacy-mode"
            className="mt-0.5"
            checked={privacyMode === 'protected'}
            onChange={onProtect}
            aria-label="Protect names"
          />
          <span>
            <span className="font-medium text-slate-900">Protect names</span>{' '}
            <span className="text-slate-500">(default)</span>
            <span className="mt-1 block text-slate-600">
              Names and companies you've entered are replaced with codes before anything is sent. This is not a 100%
              guarantee — a name written differently can slip through; when the app notices one, it stops and asks you
              first.
            </span>
            <span className="mt-1 block text-slate-600">
              Dossier Q&A also replaces the people and organisations this vault knows about. Names that appear only
              inside report text may not be recognised.
            </span>
          </span>
        </label>
        <label className="flex items-start gap-2 rounded-md border border-slate-200 p-2">
          <input
            type="radio"
            name="privacy-mode"
            className="mt-0.5"
            checked={privacyMode === 'open'}
            onChange={onRequestOpen}
            aria-label="Send my text as it is"
          />
          <span>
            <span className="font-medium text-slate-900">Send my text as it is</span>
            <span className="mt-1 block text-slate-600">
              Choose this only for a vault that holds your own information.
            </span>
          </span>
        </label>
      </div>
    </SettingsSection>
  );
}
