// Adding a professional to a caregiver organisation of the register.
import { getCompanyMetadata, saveCompanyMetadata } from '../../commands';

// Appends a new professional to the organisation and stores it; gives the new professional's id.
export async function addProfessionalToOrganisation(
  organisation: string,
  name: string,
  vaultPath: string | null,
): Promise<string> {
  const meta = await getCompanyMetadata({ companyName: organisation, vaultPath });
  if (!meta) throw new Error(`Organisation '${organisation}' not found`);
  const id = crypto.randomUUID();
  await saveCompanyMetadata({
    metadata: { ...meta, professionals: [...(meta.professionals ?? []), { id, name, accepting_new_patients: true }] },
    vaultPath,
  });
  return id;
}
