import { useState } from 'react';
import { Globe } from 'lucide-react';
import { fetchUrlText } from '../../commands';
import { Button } from '../../components';
import { errorText } from '../../foundation/errors';
import { guardedInvoke } from '../../foundation/guard';
import { completionArgs } from '../../foundation/modelCall';
import { stripThinking } from '../../foundation/thinking';
import { applyWebsiteImport, extractJsonObject, importSystemPrompt, type CompanyForm } from './companyForm';
import { inputClass } from './Field';
import type { ImportModel } from './importModel';

export interface CompanyWebsiteImportProps {
  form: CompanyForm;
  onFilled: (form: CompanyForm) => void;
  professionTypes: string[];
  model?: ImportModel | null;
}

// Fills the empty fields of a healthcare organisation from its web page through a language model.
export function CompanyWebsiteImport({ form, onFilled, professionTypes, model }: CompanyWebsiteImportProps) {
  const [url, setUrl] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [result, setResult] = useState('');
  const shownUrl = url === '' && form.contact.website ? form.contact.website : url;

  const run = async () => {
    setError('');
    setResult('');
    const address = shownUrl.trim();
    if (!address) {
      setError('Voer eerst een website-URL in.');
      return;
    }
    setBusy(true);
    try {
      const pageText = await fetchUrlText({ url: address });
      if (!model) throw new Error('No language model is configured.');
      const reply = await guardedInvoke(
        'generate_report',
        completionArgs(
          { ...model.profile, apiKey: model.apiKey, endpoint: model.endpoint },
          importSystemPrompt(professionTypes),
          pageText,
        ),
      );
      const data = extractJsonObject(stripThinking(reply));
      const { form: next, filled } = applyWebsiteImport(form, data);
      if (filled.length > 0) onFilled(next);
      setResult(filled.length > 0 ? `Ingevuld: ${filled.join(', ')}.` : 'No new details found to fill in.');
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="rounded border border-sky-200 bg-sky-50 p-2">
      <h4 className="mb-1 flex items-center gap-1 text-sm font-semibold text-slate-700">
        <Globe className="h-3.5 w-3.5" /> Importeer van website
      </h4>
      <div className="flex gap-2">
        <input
          aria-label="Website-URL"
          className={inputClass}
          placeholder="https://"
          value={shownUrl}
          onChange={(e) => setUrl(e.target.value)}
        />
        <Button size="sm" disabled={busy} onClick={() => void run()}>
          {busy ? 'Bezig…' : 'Importeer gegevens'}
        </Button>
      </div>
      <p className="mt-1 text-xs text-slate-500">
        Alleen deze pagina wordt opgehaald — onderliggende pagina's worden niet doorzocht. Vult alleen lege velden in en
        voegt een samenvatting toe aan Notes.
      </p>
      {error && <p className="mt-1 text-xs text-red-600">{error}</p>}
      {result && <p className="mt-1 text-xs text-emerald-700">{result}</p>}
    </div>
  );
}
