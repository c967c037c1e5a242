import { useState } from 'react';
import { useCommandAnswer } from '../../hooks/useCommandAnswer';
import { useResetOn } from '../../hooks/useResetOn';
import {
  checkDuplicatePerson,
  createPatient,
  getAllCompanies,
  getPatientMetadata,
  getSpecialtiesList,
  renamePatient,
  savePatientMetadata,
  type CompanyMetadata,
  type JsonValue,
  type PersonMetadata,
} from '../../commands';
import { Button, Combobox, ConfirmDialog, MarkdownEditor, ModalDialog } from '../../components';
import { editionConfig } from '../../foundation/edition';
import { errorText } from '../../foundation/errors';
import { localDateKey } from '../../foundation/calendarDates';
import { logger } from '../../foundation/logger';
import { CompanyEditorDialog } from './CompanyEditorDialog';
import { CompanyLinksEditor } from './CompanyLinksEditor';
import { Field, inputClass } from './Field';
import type { ImportModel } from './importModel';
import { dateOfBirthFromFolder, personDisplayName } from '../names';
import { NotesField } from './NotesField';
import {
  fieldText,
  hasClientRole,
  impliedFolderName,
  mergeCreatedPerson,
  newPersonRecord,
  normalizeLoadedPerson,
  toggledRoles,
  withField,
  type PersonFieldValue,
  type PersonRecord,
} from './personForm';
import { PersonSection } from './PersonSection';
import { PersonTextField } from './PersonTextField';
import { TreatersEditor } from './TreatersEditor';

export interface PersonEditorDialogProps {
  isOpen: boolean;
  // The person folder; "" for a new person.
  patient: string;
  vaultPath: string;
  onClose: () => void;
  // Called after every save with the folder the person is stored in now.
  onSave?: (folder: string) => void;
  // The library's profession types.
  professionTypes: string[];
  importModel?: ImportModel | null;
}

// The record as the back end answered it, in the form the stale check compares.
function asJson(meta: PersonMetadata): JsonValue {
  return meta as unknown as JsonValue;
}

const noOrganisations: CompanyMetadata[] = [];
const noSpecialties: string[] = [];

interface PendingDuplicate {
  matches: string[];
  resolve: (go: boolean) => void;
}

// Creates a person or edits the record of an existing one; a changed name or date of birth
// renames the person's folder.
export function PersonEditorDialog({
  isOpen,
  patient,
  vaultPath,
  onClose,
  onSave,
  professionTypes,
  importModel,
}: PersonEditorDialogProps) {
  const vp = vaultPath || null;
  const [record, setRecord] = useState<PersonRecord>(newPersonRecord);
  const [storedDob, setStoredDob] = useState('');
  const [dob, setDob] = useState('');
  const [folder, setFolder] = useState(patient);
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [duplicate, setDuplicate] = useState<PendingDuplicate | null>(null);
  const [creatingOrg, setCreatingOrg] = useState(false);
  // The record as it was read, sent with a save so that the back end refuses it when the record
  // changed since.
  const [opened, setOpened] = useState<JsonValue | null>(null);

  const organisationList = useCommandAnswer(isOpen ? vaultPath : null, () => getAllCompanies({ vaultPath: vp }));
  const organisations = organisationList.value ?? noOrganisations;
  const specialties =
    useCommandAnswer(isOpen ? vaultPath : null, () =>
      getSpecialtiesList({ vaultPath: vp }).then((l) => l.map((s) => s.name)),
    ).value ?? noSpecialties;

  useResetOn(isOpen ? [patient, vp] : null, (justOpened) => {
    if (!justOpened) return;
    setError('');
    setDirty(false);
    setFolder(patient);
    setOpened(null);
    if (!patient) {
      setRecord(newPersonRecord());
      setDob('');
      setStoredDob('');
    }
  });
  const stored = useCommandAnswer(isOpen && patient ? `${patient}\n${vaultPath}` : null, () =>
    getPatientMetadata({ patient, vaultPath: vp }),
  );
  useResetOn(stored.value, (meta) => {
    if (!meta) return;
    setOpened(asJson(meta));
    const r = normalizeLoadedPerson(meta);
    setRecord(r);
    // The stored date of birth is the one to edit; the folder name only fills in for a record
    // that has none.
    const d = r.date_of_birth?.trim() || dateOfBirthFromFolder(patient);
    setStoredDob(d);
    setDob(d);
  });
  const loading = stored.loading;
  // A failed read leaves nothing to save over.
  const loadFailed = stored.error !== undefined;
  const shownError = error || (loadFailed ? `Failed to load person details: ${errorText(stored.error)}` : '');

  const set = (key: string, value: PersonFieldValue) => {
    setRecord((r) => withField(r, key, value));
    setDirty(true);
  };
  const text = (key: string) => fieldText(record, key);
  const roles = record.person_roles ?? ['client'];
  const isClient = hasClientRole(roles);
  const isProfessional = roles.includes('professional');
  const isNew = folder === '';

  const askDuplicate = (matches: string[]) => new Promise<boolean>((resolve) => setDuplicate({ matches, resolve }));

  const save = async () => {
    const first = (record.first_name ?? '').trim();
    const last = (record.last_name ?? '').trim();
    if (!first || !last) {
      setError('First name and last name are required.');
      return;
    }
    const effectiveDob = dob.trim() || (isNew ? '' : storedDob.trim());
    if (isClient && !effectiveDob) {
      setError('Date of birth is required for clients.');
      return;
    }
    setError('');
    setSaving(true);
    try {
      if (last && effectiveDob) {
        try {
          const matches = await checkDuplicatePerson({
            lastName: last,
            dateOfBirth: effectiveDob,
            excludePatient: folder || null,
            vaultPath: vp,
          });
          if (matches.length > 0 && !(await askDuplicate(matches))) return;
        } catch (e) {
          logger.warn('Duplicate check failed, proceeding with save:', e);
        }
      }
      const name = personDisplayName(record) || 'Unknown';
      const dateOfBirth = effectiveDob || localDateKey(new Date());
      if (isNew) {
        try {
          const created = await createPatient({
            name,
            dateOfBirth,
            companyName: null,
            department: null,
            personRoles: roles,
            bigRegistration: record.big_registration ?? null,
            vaultPath: vp,
          });
          const stored = await getPatientMetadata({ patient: created, vaultPath: vp });
          const merged = mergeCreatedPerson(stored, record);
          await savePatientMetadata({
            patient: created,
            metadata: merged,
            vaultPath: vp,
            openedMetadata: asJson(stored),
          });
          // The editor stays open on the new person: a later save compares with what is stored now.
          setOpened(asJson(await getPatientMetadata({ patient: created, vaultPath: vp })));
          setFolder(created);
          setRecord(merged);
          setStoredDob(merged.date_of_birth);
          setDob(merged.date_of_birth);
          setDirty(false);
          onSave?.(created);
        } catch (e) {
          setError(`Failed to create person: ${errorText(e)}`);
        }
        return;
      }
      try {
        const target = impliedFolderName(name, dateOfBirth);
        const renamed = target !== folder;
        if (renamed) await renamePatient({ oldName: folder, newName: target, vaultPath: vp });
        try {
          await savePatientMetadata({
            patient: target,
            metadata: { ...record, name, date_of_birth: dateOfBirth },
            vaultPath: vp,
            openedMetadata: opened,
          });
        } catch (e) {
          // A refused save leaves the person as it was, folder name included.
          if (renamed) await renamePatient({ oldName: target, newName: folder, vaultPath: vp }).catch(() => {});
          throw e;
        }
        setFolder(target);
        setDirty(false);
        onSave?.(target);
        onClose();
      } catch (e) {
        setError(`Failed to save person details: ${errorText(e)}`);
      }
    } finally {
      setSaving(false);
    }
  };

  const toggleDomain = (name: string, on: boolean) => {
    const cur = record.qualified_specialties ?? [];
    set('qualified_specialties', on ? (cur.includes(name) ? cur : [...cur, name]) : cur.filter((s) => s !== name));
  };
  const showBig = editionConfig.features.professionalRegistration || !!record.big_registration;

  return (
    <>
      <ModalDialog
        isOpen={isOpen}
        title={isNew ? 'New Person' : personDisplayName(record) || folder}
        onClose={onClose}
        className="max-w-3xl"
        footer={
          <>
            <Button variant="secondary" onClick={onClose}>
              Cancel
            </Button>
            {!loadFailed && (
              <Button onClick={() => void save()} disabled={loading || saving || (!isNew && !dirty)}>
                {isNew ? 'Create' : 'Save'}
              </Button>
            )}
          </>
        }
      >
        {/* Nothing can be typed until the stored record is in: it would replace it. */}
        <fieldset disabled={loading} className="min-w-0 space-y-5">
          {shownError && <p className="rounded bg-red-50 px-2 py-1 text-sm text-red-700">{shownError}</p>}
          <PersonSection title="Identity">
            {!isNew && (
              <div className="grid grid-cols-2 gap-2">
                {record.person_id && (
                  <PersonTextField label="Person ID" value={record.person_id} onChange={() => {}} readOnly />
                )}
                <PersonTextField label="Current Folder Name" value={folder} onChange={() => {}} readOnly />
              </div>
            )}
            <div className="grid grid-cols-3 gap-2">
              <PersonTextField
                label="First Name"
                required
                value={text('first_name')}
                onChange={(v) => set('first_name', v)}
              />
              <PersonTextField label="Prefix" value={text('prefix')} onChange={(v) => set('prefix', v)} />
              <PersonTextField
                label="Last Name"
                required
                value={text('last_name')}
                onChange={(v) => set('last_name', v)}
              />
            </div>
            <PersonTextField
              label="Date of Birth"
              type="date"
              required={isClient}
              value={dob}
              onChange={(v) => {
                setDob(v);
                setDirty(true);
              }}
              hint={isNew ? undefined : 'Changing the date of birth will rename the person folder.'}
            />
            <fieldset>
              <legend className="mb-0.5 text-xs font-medium text-slate-600">Roles</legend>
              <div className="flex gap-4 text-sm">
                <label className="flex items-center gap-1">
                  <input
                    type="checkbox"
                    checked={isClient}
                    onChange={(e) => set('person_roles', toggledRoles(roles, 'client', e.target.checked))}
                  />{' '}
                  Client
                </label>
                <label className="flex items-center gap-1">
                  <input
                    type="checkbox"
                    checked={isProfessional}
                    onChange={(e) => set('person_roles', toggledRoles(roles, 'professional', e.target.checked))}
                  />{' '}
                  Professional
                </label>
              </div>
              <p className="mt-0.5 text-xs text-slate-500">
                Tick "Professional" to mark this person as someone you can refer people to or consult with.
              </p>
            </fieldset>
            <div className="grid grid-cols-2 gap-2">
              <PersonTextField label="BSN" value={text('bsn')} onChange={(v) => set('bsn', v)} />
              <PersonTextField label="Initials" value={text('initials')} onChange={(v) => set('initials', v)} />
              <PersonTextField label="Birth Name" value={text('birth_name')} onChange={(v) => set('birth_name', v)} />
              <PersonTextField
                label="Partner Name"
                value={text('partner_name')}
                onChange={(v) => set('partner_name', v)}
              />
              <Field label="Gender">
                {(id) => (
                  <select
                    id={id}
                    className={inputClass}
                    value={text('gender')}
                    onChange={(e) => set('gender', e.target.value)}
                  >
                    <option value="" />
                    <option value="male">Male</option>
                    <option value="female">Female</option>
                    <option value="other">Other</option>
                  </select>
                )}
              </Field>
            </div>
          </PersonSection>

          <PersonSection title="Work">
            <div className="grid grid-cols-2 gap-2">
              <PersonTextField
                label="Job Title / Function"
                value={text('job_title')}
                onChange={(v) => set('job_title', v)}
              />
              <Field label="Work Schedule">
                {(id) => (
                  <select
                    id={id}
                    className={inputClass}
                    value={text('work_schedule')}
                    onChange={(e) => set('work_schedule', e.target.value)}
                  >
                    <option value="" />
                    <option value="full-time">Full-time</option>
                    <option value="part-time">Part-time</option>
                    <option value="flexible">Flexible</option>
                    <option value="other">Other</option>
                  </select>
                )}
              </Field>
              <Field label="Hours / Week">
                {(id) => (
                  <input
                    id={id}
                    type="number"
                    min={0}
                    max={168}
                    step={0.5}
                    className={inputClass}
                    value={text('work_hours_per_week')}
                    onChange={(e) => {
                      const n = Number(e.target.value);
                      set('work_hours_per_week', e.target.value === '' || !Number.isFinite(n) ? null : n);
                    }}
                  />
                )}
              </Field>
              <PersonTextField
                label="Start Date"
                type="date"
                value={text('work_start_date')}
                onChange={(v) => set('work_start_date', v)}
              />
            </div>
            <div>
              <span className="mb-0.5 block text-xs font-medium text-slate-600">Work Tasks &amp; Responsibilities</span>
              <MarkdownEditor
                value={text('work_tasks')}
                onChange={(v) => set('work_tasks', v)}
                minHeight="4rem"
                maxHeight="12rem"
                allowFullscreen={false}
                ariaLabel="Work Tasks & Responsibilities"
                readOnly={loading}
              />
            </div>
            <div className="grid grid-cols-2 gap-2">
              <PersonTextField
                label="Physical Demands"
                value={text('physical_demands')}
                onChange={(v) => set('physical_demands', v)}
              />
              <PersonTextField
                label="Mental Demands"
                value={text('mental_demands')}
                onChange={(v) => set('mental_demands', v)}
              />
              {showBig && (
                <PersonTextField
                  label="BIG Registration"
                  value={text('big_registration')}
                  disabled={!editionConfig.features.professionalRegistration}
                  onChange={(v) => set('big_registration', v)}
                />
              )}
            </div>
          </PersonSection>

          {isProfessional && (
            <PersonSection title="Professional Details">
              <Field label="Professional Type">
                {() => (
                  <Combobox
                    name="professional-type"
                    value={text('professional_type')}
                    options={professionTypes}
                    onChange={(v) => set('professional_type', v)}
                  />
                )}
              </Field>
              <fieldset>
                <legend className="mb-0.5 text-xs font-medium text-slate-600">Qualified Domains</legend>
                {specialties.length === 0 ? (
                  <p className="text-xs text-slate-500">No domains defined yet. Add them in Library.</p>
                ) : (
                  <div className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
                    {specialties.map((s) => (
                      <label key={s} className="flex items-center gap-1">
                        <input
                          type="checkbox"
                          checked={(record.qualified_specialties ?? []).includes(s)}
                          onChange={(e) => toggleDomain(s, e.target.checked)}
                        />{' '}
                        {s}
                      </label>
                    ))}
                  </div>
                )}
              </fieldset>
              <label className="flex items-center gap-1 text-sm">
                <input
                  type="checkbox"
                  checked={record.can_supervise === true}
                  onChange={(e) => set('can_supervise', e.target.checked)}
                />{' '}
                Can supervise trainees
              </label>
            </PersonSection>
          )}

          <PersonSection title="Contact">
            <div className="grid grid-cols-2 gap-2">
              <PersonTextField label="Mobile" type="tel" value={text('mobile')} onChange={(v) => set('mobile', v)} />
              <PersonTextField label="Home Phone" type="tel" value={text('phone')} onChange={(v) => set('phone', v)} />
              <PersonTextField
                label="Business Phone"
                type="tel"
                value={text('business_phone')}
                onChange={(v) => set('business_phone', v)}
              />
              <PersonTextField
                label="Business Email"
                type="email"
                value={text('business_email')}
                onChange={(v) => set('business_email', v)}
              />
              <PersonTextField
                label="Personal Email"
                type="email"
                value={text('personal_email')}
                onChange={(v) => set('personal_email', v)}
              />
            </div>
          </PersonSection>
          <PersonSection title="Address">
            <div className="grid grid-cols-2 gap-2">
              <PersonTextField label="Street Address" value={text('address')} onChange={(v) => set('address', v)} />
              <PersonTextField
                label="Postal Code"
                value={text('postal_code')}
                onChange={(v) => set('postal_code', v)}
              />
              <PersonTextField label="City" value={text('city')} onChange={(v) => set('city', v)} />
              <PersonTextField label="Country" value={text('country')} onChange={(v) => set('country', v)} />
            </div>
          </PersonSection>
          <PersonSection title="Administrative">
            <PersonTextField
              label="Invoice Reference"
              value={text('invoice_reference')}
              onChange={(v) => set('invoice_reference', v)}
            />
            <NotesField
              value={text('notes')}
              onChange={(v) => set('notes', v)}
              placeholder="Add notes about this person..."
              readOnly={loading}
            />
          </PersonSection>

          <PersonSection
            title="Organisations"
            intro={
              'Organisations this person is linked to. Each link is either "Employed" (works here) or "Professional" (healthcare contact for referrals/consultations).'
            }
          >
            <CompanyLinksEditor
              links={record.companies ?? []}
              onChange={(l) => {
                setRecord((r) => ({ ...r, companies: l }));
                setDirty(true);
              }}
              organisations={organisations}
              onCreateOrganisation={() => setCreatingOrg(true)}
            />
          </PersonSection>
          <PersonSection
            title="Linked professionals"
            intro="Professionals who work with this person (huisarts, psychologist, physiotherapist…). Each links to a caregiver in the vault; type a new name to create one."
          >
            <TreatersEditor
              treaters={record.treaters ?? []}
              onChange={(t) => {
                setRecord((r) => ({ ...r, treaters: t }));
                setDirty(true);
              }}
              vaultPath={vaultPath}
            />
          </PersonSection>
        </fieldset>
      </ModalDialog>
      <ConfirmDialog
        isOpen={duplicate !== null}
        title="Possible Duplicate"
        focusCancel
        message={`A person with the same last name and date of birth already exists:\n\n${(duplicate?.matches ?? []).map((m) => `  - ${m}`).join('\n')}\n\nDo you want to continue anyway?`}
        confirmLabel="Continue"
        cancelLabel="Cancel"
        onConfirm={() => {
          duplicate?.resolve(true);
          setDuplicate(null);
        }}
        onCancel={() => {
          duplicate?.resolve(false);
          setDuplicate(null);
        }}
      />
      <CompanyEditorDialog
        isOpen={creatingOrg}
        company=""
        vaultPath={vaultPath}
        onClose={() => setCreatingOrg(false)}
        onSave={organisationList.reload}
        professionTypes={professionTypes}
        importModel={importModel}
      />
    </>
  );
}
