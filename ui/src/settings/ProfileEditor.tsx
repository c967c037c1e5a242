import { SearchableSelect } from '../components/SearchableSelect';
import { EFFORT_LEVELS } from '../foundation/models';
import type { ModelProfile } from '../foundation/types';
import {
  modelChoicesFor,
  providerChoices,
  providerLabel,
  switchProvider,
  tokenRangeFor,
  type ModelChoice,
} from './profileRules';
import { FieldBlock } from './FieldBlock';
import { Switch } from './Switch';
import { RangeSlider } from './RangeSlider';

export interface ProfileEditorProps {
  profile: ModelProfile;
  liveAnthropic: ModelChoice[] | null;
  onChange: (profile: ModelProfile) => void;
}

function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// The editor of one expanded model profile.
export function ProfileEditor({ profile, liveAnthropic, onChange }: ProfileEditorProps) {
  const set = (fields: Partial<ModelProfile>) => onChange({ ...profile, ...fields });
  const models = modelChoicesFor(profile.provider, liveAnthropic);
  const range = tokenRangeFor(profile.provider);
  const adaptive = profile.thinking === 'adaptive';
  const claude = profile.provider === 'anthropic' || profile.provider === 'mavrel-cloud';

  return (
    <div className="flex flex-col gap-3">
      <FieldBlock label="Profile Name">
        <input
          type="text"
          aria-label="Profile Name"
          value={profile.name}
          placeholder="e.g., Claude Opus (Final Reports)"
          onChange={(e) => set({ name: e.target.value })}
          className="rounded-md border border-slate-300 px-2 py-1.5 text-sm"
        />
      </FieldBlock>
      <FieldBlock label="Provider">
        <SearchableSelect
          ariaLabel="Provider"
          value={profile.provider}
          options={providerChoices(profile.provider).map((p) => ({ value: p, label: providerLabel(p) }))}
          onChange={(p) => onChange(switchProvider(profile, p, liveAnthropic))}
        />
      </FieldBlock>
      <FieldBlock label="Model">
        <div className="flex items-center gap-2">
          <div className="min-w-0 flex-1">
            <SearchableSelect
              ariaLabel="Model"
              value={profile.model}
              options={models.map((m) => ({
                value: m.id,
                label: `${m.name} (${Math.round(m.maxTokens / 1000)}K)`,
                group: m.group,
              }))}
              onChange={(model) => set({ model })}
            />
          </div>
          {profile.provider === 'anthropic' && (
            <span className="rounded bg-slate-100 px-1.5 py-0.5 text-[10px] font-semibold uppercase text-slate-600">
              {liveAnthropic ? 'Live' : 'Static'}
            </span>
          )}
        </div>
      </FieldBlock>
      <FieldBlock label="Max Output Tokens">
        <RangeSlider
          label="Max Output Tokens"
          min={range.min}
          max={range.max}
          step={range.step}
          value={profile.maxTokens}
          onChange={(maxTokens) => set({ maxTokens })}
          valueText={profile.maxTokens.toLocaleString()}
          valueClassName="w-16"
          ends={[`${Math.round(range.min / 1000)}K`, `${Math.round(range.max / 1000)}K`]}
        />
      </FieldBlock>
      <FieldBlock label="Temperature">
        <RangeSlider
          label="Temperature"
          min={0}
          max={1}
          step={0.01}
          value={profile.temperature}
          disabled={adaptive}
          onChange={(temperature) => set({ temperature })}
          valueText={adaptive ? '1.00 (fixed)' : profile.temperature.toFixed(2)}
          valueClassName="w-20"
          ends={['0.0 (Precise)', '1.0 (Creative)']}
        />
        {adaptive && (
          <span className="text-slate-500">Temperature is automatically set to 1.0 when thinking is enabled.</span>
        )}
      </FieldBlock>
      {claude && (
        <>
          <div className="flex items-center justify-between gap-3 text-xs">
            <div>
              <div className="font-medium text-slate-700">Adaptive Thinking</div>
              <div className="text-slate-500">Claude reasons step-by-step before responding</div>
            </div>
            <Switch
              label="Adaptive Thinking"
              checked={adaptive}
              onChange={(on) => set({ thinking: on ? 'adaptive' : 'off' })}
            />
          </div>
          {adaptive && (
            <FieldBlock label="Thinking Effort">
              <SearchableSelect
                ariaLabel="Thinking Effort"
                value={profile.effort ?? 'high'}
                options={EFFORT_LEVELS.map((level) => ({
                  value: level,
                  label: level === 'max' ? `${capitalise(level)} (Opus 4.6 only)` : capitalise(level),
                }))}
                onChange={(effort) => set({ effort })}
              />
            </FieldBlock>
          )}
          <div className="flex items-center justify-between gap-3 text-xs">
            <div>
              <div className="font-medium text-slate-700">1M Context Window</div>
              <div className="text-slate-500">
                {profile.provider === 'mavrel-cloud'
                  ? 'Included as standard — no setup needed'
                  : 'Opt-in — sends the Anthropic 1M beta header (Opus/Sonnet 4.6+; needs an eligible account)'}
              </div>
            </div>
            {profile.provider === 'mavrel-cloud' ? (
              <span className="font-medium text-emerald-700">On</span>
            ) : (
              <Switch
                label="1M Context Window"
                checked={profile.extendedContext === true}
                onChange={(on) => set({ extendedContext: on })}
              />
            )}
          </div>
        </>
      )}
      {profile.provider === 'mavrel-cloud' && (
        <FieldBlock
          label="Server Prompt ID"
          note="When set, the system prompt comes from the LiteLLM server instead of your Library."
        >
          <input
            type="text"
            aria-label="Server Prompt ID"
            value={profile.promptId ?? ''}
            placeholder="e.g. consultation_report"
            onChange={(e) => {
              const { promptId: _dropped, ...rest } = profile;
              void _dropped;
              onChange(e.target.value === '' ? rest : { ...profile, promptId: e.target.value });
            }}
            className="rounded-md border border-slate-300 px-2 py-1.5 text-sm"
          />
        </FieldBlock>
      )}
    </div>
  );
}
