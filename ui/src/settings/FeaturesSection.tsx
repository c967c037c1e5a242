import { SettingsSection } from './SettingsSection';
import { Switch } from './Switch';

export interface FeaturesSectionProps {
  useCaseMemory: boolean;
  onChange: (on: boolean) => void;
}

// "Features": the person-memory switch.
export function FeaturesSection({ useCaseMemory, onChange }: FeaturesSectionProps) {
  return (
    <SettingsSection title="Features">
      <div className="flex items-center justify-between gap-3 text-xs">
        <div>
          <div className="font-medium text-slate-700">Person memory</div>
          <div className="text-slate-500">
            Maintain an AI-synthesized one-pager per person, updated after each report (with your review). When off,
            memory is neither used in prompts nor updated — the app behaves exactly as before.
          </div>
        </div>
        <Switch
          label="Person memory"
          title={useCaseMemory ? 'Person memory is on' : 'Person memory is off'}
          checked={useCaseMemory}
          onChange={onChange}
        />
      </div>
    </SettingsSection>
  );
}
