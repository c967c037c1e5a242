import { Link2, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { getPatientMetadata, type PersonSummary } from '../../commands';
import { Button, IconButton } from '../../components';
import { newProfessional, type ProfessionalForm } from './companyForm';
import { Field, inputClass } from './Field';

export interface CompanyProfessionalsEditorProps {
  professionals: ProfessionalForm[];
  onChange: (list: ProfessionalForm[]) => void;
  persons: PersonSummary[];
  vaultPath: string;
}

function personLabel(p: PersonSummary): string {
  if (p.professional_type) return `${p.name} — ${p.professional_type}`;
  if (p.big_registration) return `${p.name} — BIG ${p.big_registration}`;
  return p.name;
}

// The professionals of a healthcare organisation; a vault person can be linked as one.
export function CompanyProfessionalsEditor({
  professionals,
  onChange,
  persons,
  vaultPath,
}: CompanyProfessionalsEditorProps) {
  const linked = new Set(professionals.map((p) => p.personId).filter((id) => id !== ''));
  const candidates = persons.filter((p) => !p.person_id || !linked.has(p.person_id));
  const update = (i: number, patch: Partial<ProfessionalForm>) =>
    onChange(professionals.map((p, j) => (j === i ? { ...p, ...patch } : p)));

  // A person listed without an id gets one by reading its record (which stores a new id), so
  // the link survives a save.
  const link = async (folder: string) => {
    const summary = persons.find((p) => p.folder_name === folder);
    if (!summary) return;
    let personId = summary.person_id;
    if (!personId) {
      try {
        personId = (await getPatientMetadata({ patient: folder, vaultPath: vaultPath || null })).person_id ?? '';
      } catch {
        personId = '';
      }
    }
    if (!personId || linked.has(personId)) return;
    onChange([
      ...professionals,
      newProfessional({
        personId,
        name: summary.name,
        title: summary.professional_type ?? '',
        bigRegistration: summary.big_registration ?? '',
      }),
    ]);
  };

  return (
    <div>
      <div className="mb-2 flex items-center justify-between">
        <h4 className="text-sm font-semibold text-slate-700">{`Professionals (${professionals.length})`}</h4>
        <Button size="sm" variant="secondary" onClick={() => onChange([...professionals, newProfessional()])}>
          <Plus className="mr-1 inline h-3.5 w-3.5" />
          Add Professional
        </Button>
      </div>
      {candidates.length > 0 && (
        <select
          aria-label="Link an existing person from the vault…"
          className={`${inputClass} mb-2`}
          value=""
          onChange={(e) => void link(e.target.value)}
        >
          <option value="">Link an existing person from the vault…</option>
          {candidates.map((p) => (
            <option key={p.folder_name} value={p.folder_name}>
              {personLabel(p)}
            </option>
          ))}
        </select>
      )}
      {professionals.length === 0 && (
        <p className="text-xs text-slate-500">No professionals added yet. Click "Add Professional" to add one.</p>
      )}
      <ul className="space-y-2">
        {professionals.map((p, i) => {
          const summary = p.personId ? persons.find((s) => s.person_id === p.personId) : undefined;
          return (
            <li key={p.id} className="rounded border border-slate-200 p-2" data-testid="professional">
              <div className="mb-1 flex items-center gap-2">
                <span className="text-xs font-semibold text-slate-600">{`Professional ${i + 1}`}</span>
                {p.personId && (
                  <span className="inline-flex items-center gap-0.5 rounded bg-emerald-100 px-1 text-[10px] text-emerald-800">
                    <Link2 className="h-3 w-3" /> Linked
                  </span>
                )}
                <span className="flex-1" />
                {p.personId && (
                  <IconButton
                    variant="plain"
                    title="Refresh name/title/BIG from the linked vault person"
                    disabled={!summary}
                    onClick={() =>
                      summary &&
                      update(i, {
                        name: summary.name,
                        title: summary.professional_type ?? '',
                        bigRegistration: summary.big_registration ?? '',
                      })
                    }
                    className="rounded p-0.5 text-slate-500 hover:bg-slate-100 disabled:opacity-40"
                  >
                    <RefreshCw className="h-3.5 w-3.5" />
                  </IconButton>
                )}
                <IconButton
                  variant="plain"
                  title="Remove professional"
                  onClick={() => onChange(professionals.filter((_, j) => j !== i))}
                  className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
                >
                  <Trash2 className="h-3.5 w-3.5" />
                </IconButton>
              </div>
              <div className="grid grid-cols-2 gap-2">
                <Field label="Name">
                  {(id) => (
                    <input
                      id={id}
                      className={inputClass}
                      value={p.name}
                      readOnly={!!p.personId}
                      title={
                        p.personId
                          ? 'Name comes from the linked vault person — edit it on the person record'
                          : undefined
                      }
                      onChange={(e) => update(i, { name: e.target.value })}
                    />
                  )}
                </Field>
                <Field label="Title">
                  {(id) => (
                    <input
                      id={id}
                      className={inputClass}
                      placeholder="Title (e.g., GZ-Psycholoog)"
                      value={p.title}
                      onChange={(e) => update(i, { title: e.target.value })}
                    />
                  )}
                </Field>
                <Field label="BIG Registration">
                  {(id) => (
                    <input
                      id={id}
                      className={inputClass}
                      value={p.bigRegistration}
                      onChange={(e) => update(i, { bigRegistration: e.target.value })}
                    />
                  )}
                </Field>
                <label className="flex items-center gap-1.5 self-end text-sm">
                  <input
                    type="checkbox"
                    checked={p.acceptingNewPatients}
                    onChange={(e) => update(i, { acceptingNewPatients: e.target.checked })}
                  />
                  Accepting people
                </label>
              </div>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
