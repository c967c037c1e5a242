import { editionConfig } from '../foundation/edition';
import { DEFAULT_OLLAMA_ADDRESS } from '../foundation/profiles';
import type { ProviderCredential } from '../foundation/types';
import { FilledMark } from './FilledMark';
import { providerLabel } from './profileRules';
import { SettingsSection } from './SettingsSection';

export const CLOUD_ENDPOINT_EXAMPLE = 'http://proxy.example:4000';

export interface ApiKeysSectionProps {
  credentials: Record<string, ProviderCredential>;
  // Providers of the configured profiles; those the edition does not show get a row too.
  profileProviders: readonly string[];
  onChange: (provider: string, credential: ProviderCredential) => void;
}

// "API Keys & Connections": one key (or address) per provider, shared by its profiles. Besides the
// providers the edition shows, a provider that a profile uses gets its row, so that its key can be
// entered at all.
export function keyRowProviders(profileProviders: readonly string[]): string[] {
  const rows: string[] = [...editionConfig.llm.visibleProviders];
  for (const p of profileProviders) if (!rows.includes(p)) rows.push(p);
  return rows;
}

export function ApiKeysSection({ credentials, profileProviders, onChange }: ApiKeysSectionProps) {
  return (
    <SettingsSection
      title="API Keys & Connections"
      note="Enter your API keys once per provider. All model profiles on the same provider share the same key."
    >
      <div className="flex flex-col gap-2">
        {keyRowProviders(profileProviders).map((provider) => {
          const cred = credentials[provider] ?? { apiKey: '' };
          const label = providerLabel(provider);
          const isOllama = provider === 'ollama';
          return (
            <div key={provider} className="flex flex-col gap-2">
              {provider === 'mavrel-cloud' && (
                <label className="flex items-center gap-2 text-xs">
                  <span className="w-32 shrink-0 font-medium text-slate-700">Endpoint</span>
                  <input
                    type="text"
                    aria-label="Endpoint"
                    value={cred.endpoint ?? ''}
                    placeholder={CLOUD_ENDPOINT_EXAMPLE}
                    onChange={(e) => onChange(provider, { ...cred, endpoint: e.target.value })}
                    className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1.5 text-sm"
                  />
                  <FilledMark filled={(cred.endpoint ?? '') !== ''} />
                </label>
              )}
              <label className="flex items-center gap-2 text-xs">
                <span className="w-32 shrink-0 font-medium text-slate-700">{label}</span>
                <input
                  type={isOllama ? 'text' : 'password'}
                  aria-label={label}
                  autoComplete="off"
                  value={cred.apiKey}
                  placeholder={isOllama ? DEFAULT_OLLAMA_ADDRESS : `Enter ${label} API key...`}
                  onChange={(e) => onChange(provider, { ...cred, apiKey: e.target.value })}
                  className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1.5 text-sm"
                />
                <FilledMark filled={cred.apiKey !== ''} />
              </label>
            </div>
          );
        })}
      </div>
    </SettingsSection>
  );
}
