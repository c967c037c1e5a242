import { useState } from 'react';
import { useCommandAnswer } from '../../hooks/useCommandAnswer';
import { useResetOn } from '../../hooks/useResetOn';
import { Check, ExternalLink, Pencil, X } from 'lucide-react';
import {
  ensureOrganizationExists,
  getAllPersonsSummary,
  getCompanyMetadata,
  getOrganizationsByType,
  getPatientsByCompany,
  renameCompany,
  saveCompanyMetadata,
  type OrganizationType,
  type PersonSummary,
  type ReferralType,
} from '../../commands';
import { Button, Combobox, ConfirmDialog, IconButton, ModalDialog } from '../../components';
import { editionConfig } from '../../foundation/edition';
import { errorText } from '../../foundation/errors';
import { opener } from '../../shell';
import { CompanyProfessionalsEditor } from './CompanyProfessionalsEditor';
import { CompanyWebsiteImport } from './CompanyWebsiteImport';
import {
  careTypeLabel,
  companyFromForm,
  formFromCompany,
  newCompanyForm,
  parseDeadlineInput,
  type CompanyForm,
  type ContactForm,
} from './companyForm';
import { DepartmentTreeEditor } from './DepartmentTreeEditor';
import { Field, inputClass } from './Field';
import type { ImportModel } from './importModel';
import { NotesField } from './NotesField';

export interface CompanyEditorDialogProps {
  isOpen: boolean;
  // The organisation's name; "" for a new one.
  company: string;
  vaultPath: string;
  onClose: () => void;
  onSave?: () => void;
  onRename?: (oldName: string, newName: string) => void;
  // The library's profession types.
  professionTypes: string[];
  // The active model profile for the website import.
  importModel?: ImportModel | null;
}

const TYPES: { value: OrganizationType; label: string; help: string }[] = [
  { value: 'client', label: 'Client', help: 'company you work for directly as bedrijfsarts.' },
  { value: 'arbodienst', label: 'Arbodienst', help: 'agency that contracts you or rents you out to their clients.' },
  {
    value: 'referral',
    label: 'Healthcare',
    help: 'organisation for referrals or sessions (e.g. psychologist, physiotherapist).',
  },
];

const CONTACT_FIELDS: { key: keyof ContactForm; label: string; open?: string }[] = [
  { key: 'phone', label: 'Phone' },
  { key: 'email', label: 'Email' },
  { key: 'address', label: 'Address' },
  { key: 'postalCode', label: 'Postal Code' },
  { key: 'city', label: 'City' },
  { key: 'website', label: 'Website', open: 'Open website' },
  { key: 'contactUrl', label: 'Contact Page', open: 'Open contact page' },
  { key: 'aanmeldenUrl', label: 'Aanmelden Page', open: 'Open aanmelden page' },
];

const noNames: string[] = [];
const noPersons: PersonSummary[] = [];

function withScheme(url: string): string {
  return /^[a-z][a-z0-9+.-]*:/i.test(url) ? url : `https://${url}`;
}

// Creates or edits one organisation of the register: a client, an arbodienst or a healthcare
// organisation, with the fields of its type; renames an existing one.
export function CompanyEditorDialog({
  isOpen,
  company,
  vaultPath,
  onClose,
  onSave,
  onRename,
  professionTypes,
  importModel,
}: CompanyEditorDialogProps) {
  const vp = vaultPath || null;
  const [form, setForm] = useState<CompanyForm>(() => newCompanyForm(company));
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [renaming, setRenaming] = useState(false);
  const [renameText, setRenameText] = useState(company);
  const [confirmRename, setConfirmRename] = useState(false);
  const [deadlineText, setDeadlineText] = useState('');
  const isNew = company === '';

  const reset = (name: string) => {
    setForm(newCompanyForm(name));
    setDeadlineText('');
  };
  useResetOn(isOpen ? [company, vp] : null, (opened) => {
    if (!opened) return;
    setError('');
    setDirty(false);
    setRenaming(false);
    setRenameText(company);
    if (isNew) reset('');
  });
  const companyKey = isOpen && !isNew ? `${company}\n${vaultPath}` : null;
  const stored = useCommandAnswer(companyKey, () => getCompanyMetadata({ companyName: company, vaultPath: vp }));
  useResetOn(stored.value, (meta) => {
    if (meta === undefined) return;
    if (!meta) return reset(company);
    const f = formFromCompany(meta);
    setForm(f);
    setDeadlineText(f.deadlineHours === null ? '' : String(f.deadlineHours));
  });
  useResetOn(stored.error, (e) => e !== undefined && reset(company));
  const loaded = stored.value ?? null;
  const loading = stored.loading;
  const shownError =
    error || (stored.error === undefined ? '' : `Failed to load company details: ${errorText(stored.error)}`);

  const arbodiensten =
    useCommandAnswer(isOpen ? vaultPath : null, () =>
      getOrganizationsByType({ organizationType: 'arbodienst', vaultPath: vp }),
    ).value ?? noNames;
  const linkedPersons =
    useCommandAnswer(companyKey, () =>
      getPatientsByCompany({ companyName: company, vaultPath: vp }).catch(() => noNames),
    ).value ?? noNames;
  const persons =
    useCommandAnswer(isOpen ? vaultPath : null, () => getAllPersonsSummary({ vaultPath: vp })).value ?? noPersons;

  const edit = (patch: Partial<CompanyForm>) => {
    setForm((f) => ({ ...f, ...patch }));
    setDirty(true);
  };

  const save = async () => {
    if (!form.name.trim()) {
      setError('Company name is required.');
      return;
    }
    setSaving(true);
    setError('');
    try {
      if (form.referralType === 'arbodienst' && form.referralAgencyName.trim()) {
        await ensureOrganizationExists({
          name: form.referralAgencyName.trim(),
          organizationType: 'arbodienst',
          vaultPath: vp,
        });
      }
      await saveCompanyMetadata({ metadata: companyFromForm(form, loaded), vaultPath: vp });
      setDirty(false);
      onSave?.();
      onClose();
    } catch (e) {
      setError(`Failed to save company details: ${errorText(e)}`);
    } finally {
      setSaving(false);
    }
  };

  const askRename = () => {
    const next = renameText.trim();
    if (next && next !== company) setConfirmRename(true);
  };
  const doRename = async () => {
    setConfirmRename(false);
    const next = renameText.trim();
    try {
      await renameCompany({ oldName: company, newName: next, vaultPath: vp });
      onRename?.(company, next);
      onSave?.();
      onClose();
    } catch (e) {
      setError(`Failed to rename company: ${errorText(e)}`);
    }
  };

  const type = form.organizationType;
  const healthcare = type === 'referral';
  const showDeadline = type !== 'referral' && (editionConfig.features.sickLeaveTracking || form.deadlineHours !== null);
  const careChoices = [...professionTypes, ...form.careTypes.filter((c) => !professionTypes.includes(c))];
  const renameDiffers = renameText.trim() !== '' && renameText.trim() !== company;

  return (
    <>
      <ModalDialog
        isOpen={isOpen}
        title={isNew ? 'New Company' : company}
        onClose={onClose}
        className="max-w-3xl"
        footer={
          <>
            <Button variant="secondary" onClick={onClose}>
              Cancel
            </Button>
            <Button
              onClick={() => void save()}
              disabled={loading || saving || (!isNew && !dirty) || (isNew && !form.name.trim())}
            >
              {isNew ? 'Create' : 'Save'}
            </Button>
          </>
        }
      >
        {/* Nothing can be typed until the stored details are in: they would replace it. */}
        <fieldset disabled={loading} className="min-w-0 space-y-4">
          {shownError && <p className="rounded bg-red-50 px-2 py-1 text-sm text-red-700">{shownError}</p>}
          {isNew ? (
            <Field label="Company Name" hint="Enter a name for the new company.">
              {(id) => (
                <input
                  id={id}
                  className={inputClass}
                  placeholder="Enter company name..."
                  value={form.name}
                  onChange={(e) => edit({ name: e.target.value })}
                />
              )}
            </Field>
          ) : (
            <Field
              label="Company Name"
              hint={
                renaming
                  ? 'Press Enter to confirm, Escape to cancel. This will move all person data.'
                  : 'Click the edit button to rename this company.'
              }
            >
              {(id) =>
                renaming ? (
                  <div className="flex gap-1">
                    <input
                      id={id}
                      // eslint-disable-next-line jsx-a11y/no-autofocus -- the field appears when the user asks to rename, ready for typing
                      autoFocus
                      className={inputClass}
                      value={renameText}
                      onChange={(e) => setRenameText(e.target.value)}
                      onKeyDown={(e) => {
                        if (e.key === 'Enter') {
                          e.preventDefault();
                          askRename();
                        } else if (e.key === 'Escape') {
                          e.preventDefault();
                          e.stopPropagation();
                          setRenameText(company);
                          setRenaming(false);
                        }
                      }}
                    />
                    {renameDiffers && (
                      <IconButton
                        variant="plain"
                        title="Rename"
                        label="Apply rename"
                        onClick={askRename}
                        className="rounded px-1 hover:bg-slate-100"
                      >
                        <Check className="h-4 w-4" />
                      </IconButton>
                    )}
                    <IconButton
                      variant="plain"
                      title="Cancel rename"
                      onClick={() => {
                        setRenameText(company);
                        setRenaming(false);
                      }}
                      className="rounded px-1 hover:bg-slate-100"
                    >
                      <X className="h-4 w-4" />
                    </IconButton>
                  </div>
                ) : (
                  <div className="flex items-center gap-2">
                    <span id={id} className="text-sm font-medium">
                      {company}
                    </span>
                    <IconButton
                      variant="plain"
                      title="Rename company"
                      onClick={() => setRenaming(true)}
                      className="rounded p-0.5 text-slate-500 hover:bg-slate-100"
                    >
                      <Pencil className="h-3.5 w-3.5" />
                    </IconButton>
                  </div>
                )
              }
            </Field>
          )}

          <fieldset>
            <legend className="mb-1 text-xs font-medium text-slate-600">Organisation Type</legend>
            <div className="space-y-1">
              {TYPES.map((t) => (
                <label key={t.value} className="flex items-start gap-2 text-sm">
                  <input
                    type="radio"
                    name="organization-type"
                    checked={type === t.value}
                    onChange={() => edit({ organizationType: t.value })}
                    className="mt-1"
                  />
                  <span>
                    <span className="font-medium">{t.label}</span> — {t.help}
                  </span>
                </label>
              ))}
            </div>
          </fieldset>

          {type === 'client' && (
            <>
              <Field label="Referral Type">
                {(id) => (
                  <select
                    id={id}
                    className={inputClass}
                    value={form.referralType}
                    onChange={(e) => edit({ referralType: e.target.value as ReferralType })}
                  >
                    <option value="direct">Direct</option>
                    <option value="arbodienst">Via Arbodienst</option>
                    <option value="other">Other</option>
                  </select>
                )}
              </Field>
              {form.referralType !== 'direct' && (
                <Field
                  label={form.referralType === 'arbodienst' ? 'Arbodienst Name' : 'Referral Agency Name'}
                  hint={
                    form.referralType === 'arbodienst'
                      ? 'Select an existing Arbodienst or type a new name (will be saved for future use).'
                      : 'Select from existing organizations or type a new name.'
                  }
                >
                  {() => (
                    <Combobox
                      name="referral-agency"
                      value={form.referralAgencyName}
                      options={arbodiensten}
                      onChange={(t) => edit({ referralAgencyName: t })}
                    />
                  )}
                </Field>
              )}
              <div>
                <h4 className="text-xs font-medium text-slate-600">Departments</h4>
                <p className="mb-1 text-xs text-slate-500">
                  Drag to reorder or reparent. Double-click a name to rename. Click + to add sub-departments.
                </p>
                <DepartmentTreeEditor departments={form.departments} onChange={(d) => edit({ departments: d })} />
              </div>
            </>
          )}

          {showDeadline && (
            <Field
              label={type === 'arbodienst' ? 'Default Report Deadline (hours)' : 'Report Deadline (hours)'}
              hint={
                type === 'arbodienst'
                  ? 'Hours after the session a report should be finished. Used as the default for every client company referred through this arbodienst — each company can still override it. Leave empty to use the app default of 48h.'
                  : "Hours after the session this company's reports should be finished. Leave empty to inherit from its arbodienst (or the app default of 48h). Drives the deadline badge and urgency filter in the In-progress list."
              }
            >
              {(id) => (
                <input
                  id={id}
                  type="number"
                  min={1}
                  step={1}
                  placeholder="48"
                  disabled={!editionConfig.features.sickLeaveTracking}
                  className={inputClass}
                  value={deadlineText}
                  onChange={(e) => {
                    setDeadlineText(e.target.value);
                    const v = parseDeadlineInput(e.target.value);
                    if (v !== 'invalid') edit({ deadlineHours: v });
                    else edit({ deadlineHours: null });
                  }}
                  onBlur={() => setDeadlineText(form.deadlineHours === null ? '' : String(form.deadlineHours))}
                />
              )}
            </Field>
          )}

          {healthcare && (
            <section className="space-y-3">
              <h3 className="text-sm font-semibold text-slate-800">Caregiver Information</h3>
              <fieldset>
                <legend className="mb-1 text-xs font-medium text-slate-600">Care Types Provided</legend>
                <div className="flex flex-wrap gap-x-4 gap-y-1">
                  {careChoices.map((c) => (
                    <label key={c} className="flex items-center gap-1 text-sm">
                      <input
                        type="checkbox"
                        checked={form.careTypes.includes(c)}
                        onChange={(e) =>
                          edit({
                            careTypes: e.target.checked
                              ? [...form.careTypes, c]
                              : form.careTypes.filter((x) => x !== c),
                          })
                        }
                      />
                      {careTypeLabel(c)}
                    </label>
                  ))}
                </div>
              </fieldset>
              <CompanyWebsiteImport
                form={form}
                professionTypes={professionTypes}
                model={importModel}
                onFilled={(f) => {
                  setForm(f);
                  setDirty(true);
                }}
              />
              <div>
                <h4 className="mb-1 text-xs font-semibold text-slate-600">Contact Information</h4>
                <div className="grid grid-cols-2 gap-2">
                  {CONTACT_FIELDS.map((c) => (
                    <Field key={c.key} label={c.label}>
                      {(id) => (
                        <div className="flex gap-1">
                          <input
                            id={id}
                            className={inputClass}
                            value={form.contact[c.key]}
                            onChange={(e) => edit({ contact: { ...form.contact, [c.key]: e.target.value } })}
                          />
                          {c.open && (
                            <IconButton
                              variant="plain"
                              title={c.open}
                              disabled={!form.contact[c.key].trim()}
                              onClick={() =>
                                void opener.openUrl(withScheme(form.contact[c.key].trim())).catch(() => {})
                              }
                              className="rounded px-1 text-slate-500 hover:bg-slate-100 disabled:opacity-40"
                            >
                              <ExternalLink className="h-3.5 w-3.5" />
                            </IconButton>
                          )}
                        </div>
                      )}
                    </Field>
                  ))}
                </div>
              </div>
              <div className="grid grid-cols-2 gap-2">
                <Field label="Wait Time (days)" hint="Average wait for new people">
                  {(id) => (
                    <input
                      id={id}
                      type="number"
                      min={0}
                      className={inputClass}
                      value={form.averageWaitTimeDays ?? ''}
                      onChange={(e) => {
                        const n = Number(e.target.value);
                        edit({ averageWaitTimeDays: e.target.value === '' || !Number.isFinite(n) ? null : n });
                      }}
                    />
                  )}
                </Field>
                <div>
                  <span className="mb-0.5 block text-xs font-medium text-slate-600">Accepts Referrals</span>
                  <label className="flex items-center gap-1 text-sm" title="Direct referrals accepted?">
                    <input
                      type="checkbox"
                      checked={form.acceptsBedrijfsartsReferral}
                      onChange={(e) => edit({ acceptsBedrijfsartsReferral: e.target.checked })}
                    />
                    From bedrijfsarts
                  </label>
                </div>
              </div>
              <Field label="Insurance / Contract Notes">
                {(id) => (
                  <textarea
                    id={id}
                    rows={2}
                    className={inputClass}
                    value={form.insuranceNotes}
                    onChange={(e) => edit({ insuranceNotes: e.target.value })}
                  />
                )}
              </Field>
              <CompanyProfessionalsEditor
                professionals={form.professionals}
                onChange={(p) => edit({ professionals: p })}
                persons={persons}
                vaultPath={vaultPath}
              />
            </section>
          )}

          <NotesField
            value={form.notes}
            onChange={(t) => edit({ notes: t })}
            readOnly={loading}
            placeholder={
              healthcare
                ? 'Add notes about this caregiver organisation...'
                : 'Add notes about the company (contact info, contract details, special arrangements...)'
            }
          />

          {!isNew && linkedPersons.length > 0 && (
            <div>
              <h4 className="text-xs font-semibold text-slate-600">{`People (${linkedPersons.length})`}</h4>
              <ul className="text-sm text-slate-700">
                {linkedPersons.map((p) => (
                  <li key={p}>{p}</li>
                ))}
              </ul>
            </div>
          )}
        </fieldset>
      </ModalDialog>
      <ConfirmDialog
        isOpen={confirmRename}
        title="Rename Company?"
        message={`This will rename the folder from “${company}” to “${renameText.trim()}”. All person data will be moved to the new folder. This may take a few minutes depending on the amount of data.`}
        confirmLabel="Rename"
        cancelLabel="Cancel"
        onConfirm={() => void doRename()}
        onCancel={() => setConfirmRename(false)}
      />
    </>
  );
}
