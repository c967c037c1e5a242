import { useEffect, useRef, useState } from 'react';
import {
  appendReferralToTodo,
  ensureOrganizationExists,
  getAllCompanies,
  getCompanyMetadata,
  type CaregiverProfessional,
} from '../commands';
import { Combobox } from '../components';
import { useCommandAnswer, useResetOn } from '../hooks';
import { DialogFooterButtons } from './DialogFooterButtons';
import { DialogFrame } from './DialogFrame';
import { professionalLabel, referralLine } from './referralLine';

export interface AddReferralDialogProps {
  isOpen: boolean;
  vaultPath?: string;
  patientFolderName?: string;
  source?: string;
  onClose: () => void;
  onConfirm: (line: string) => void;
}

const LINE_PREFIX = '- [ ] ';

// Notes a referral: written as an open item into the person's to-do file (when the person is
// known) and handed back as a line for the report.
export function AddReferralDialog({
  isOpen,
  vaultPath,
  patientFolderName,
  source,
  onClose,
  onConfirm,
}: AddReferralDialogProps) {
  const [reason, setReason] = useState('');
  const [organisation, setOrganisation] = useState('');
  const [professionalId, setProfessionalId] = useState('');
  const [busy, setBusy] = useState(false);
  const reasonRef = useRef<HTMLTextAreaElement | null>(null);

  useResetOn(isOpen, (open) => {
    if (!open) return;
    setReason('');
    setOrganisation('');
    setProfessionalId('');
    setBusy(false);
  });
  useEffect(() => {
    if (isOpen) reasonRef.current?.focus();
  }, [isOpen]);

  // The organisations are asked for each time the dialog opens.
  const organisationList = useCommandAnswer(isOpen ? (vaultPath ?? '') : null, () =>
    getAllCompanies({ vaultPath: vaultPath ?? null }).then((list) => list.map((c) => c.name)),
  );
  const organisations = organisationList.value ?? [];
  const loadingOrganisations = organisationList.loading;

  // The professionals of an organisation named exactly; a late answer is dropped.
  const exact = organisations.includes(organisation) ? organisation : '';
  useResetOn(exact, () => setProfessionalId(''));
  const professionalList = useCommandAnswer(isOpen && exact !== '' ? `${exact}\n${vaultPath ?? ''}` : null, () =>
    getCompanyMetadata({ companyName: exact, vaultPath: vaultPath ?? null }).then((meta) => meta.professionals ?? []),
  );
  const professionals: CaregiverProfessional[] = professionalList.value ?? [];
  const loadingProfessionals = professionalList.loading;

  if (!isOpen) return null;
  const trimmedOrganisation = organisation.trim();
  const isNew = trimmedOrganisation !== '' && !organisations.includes(trimmedOrganisation);
  const canSubmit = reason.trim() !== '' && !busy;

  const submit = async () => {
    if (!canSubmit) return;
    setBusy(true);
    if (isNew) {
      try {
        await ensureOrganizationExists({
          name: trimmedOrganisation,
          organizationType: 'referral',
          vaultPath: vaultPath ?? null,
        });
      } catch {
        // The referral still stands without the organisation record.
      }
    }
    const chosen = professionals.find((p) => p.id === professionalId);
    const line = referralLine(reason.trim(), trimmedOrganisation, chosen?.name ?? '');
    if (patientFolderName) {
      try {
        await appendReferralToTodo({
          patientName: patientFolderName,
          bullet: line.slice(LINE_PREFIX.length),
          source: source ?? null,
          vaultPath: vaultPath ?? null,
        });
      } catch (e) {
        console.warn('Failed to append referral to todo.md:', e);
      }
    }
    onConfirm(line);
    onClose();
  };

  return (
    <DialogFrame
      title="Add referral"
      onClose={onClose}
      footer={
        <DialogFooterButtons
          confirmLabel="Add to session"
          canConfirm={canSubmit}
          busy={busy}
          onCancel={onClose}
          onConfirm={() => void submit()}
        />
      }
    >
      <label className="block text-xs font-medium text-gray-700">
        Reason / note <span className="text-red-600">*</span>
        <textarea
          ref={reasonRef}
          rows={2}
          value={reason}
          onChange={(e) => setReason(e.target.value)}
          placeholder="e.g. Burnout, work-related; second opinion on lower back"
          className="mt-1 w-full rounded border px-2 py-1.5 text-sm font-normal"
        />
      </label>
      <div className="text-xs font-medium text-gray-700">
        <span>Refer to (organisation) — optional</span>
        <Combobox
          name="referral-org"
          value={organisation}
          options={organisations}
          onChange={setOrganisation}
          disabled={loadingOrganisations}
          placeholder={loadingOrganisations ? 'Loading organisations…' : 'Pick a caregiver or type a new name'}
          emptyMessage="No match — press Enter to add as a new caregiver."
          className="mt-1"
        />
        {isNew && (
          <p className="mt-1 font-normal text-gray-500">Will be added to the vault as a new Healthcare organisation.</p>
        )}
        {loadingProfessionals && <span className="font-normal text-gray-500"> Loading professionals…</span>}
      </div>
      {professionals.length > 0 && (
        <label className="block text-xs font-medium text-gray-700">
          Specific professional — optional
          <select
            value={professionalId}
            disabled={loadingProfessionals}
            onChange={(e) => setProfessionalId(e.target.value)}
            className="mt-1 w-full rounded border px-2 py-1.5 text-sm font-normal"
          >
            <option value="">— none —</option>
            {professionals.map((p) => (
              <option key={p.id} value={p.id}>
                {professionalLabel(p)}
              </option>
            ))}
          </select>
        </label>
      )}
    </DialogFrame>
  );
}
