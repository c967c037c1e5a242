import { AddItemForm } from './AddItemForm';
import { InfoBox } from './InfoBox';
import type { LibraryManagerActions, LibraryWorkingCopy } from './libraryTypes';
import { ProfessionTypeRow } from './ProfessionTypeRow';
import { TabHeading } from './TabHeading';

export interface ProfessionTypesTabProps {
  library: LibraryWorkingCopy;
  actions: LibraryManagerActions;
}

// "Profession types": suggestions for professional types and care types.
export function ProfessionTypesTab({ library, actions }: ProfessionTypesTabProps) {
  return (
    <div className="flex flex-col gap-3">
      <TabHeading title="Profession Types">
        Used as suggestions for a person's professional type and for the care types offered by referral organisations.
      </TabHeading>
      <AddItemForm placeholder="New profession type..." onAdd={actions.addProfessionType} />
      {library.professionTypes.length === 0 && (
        <p className="text-xs text-slate-500">No profession types yet. Add one above.</p>
      )}
      {library.professionTypes.map((p) => (
        <ProfessionTypeRow
          key={p}
          value={p}
          onRename={(next) => actions.renameProfessionType(p, next)}
          onDelete={() => actions.deleteProfessionType(p)}
        />
      ))}
      <InfoBox title="How Profession Types Work">
        <ul className="list-disc pl-4">
          <li>They appear as suggestions in the Person modal's Professional Type field</li>
          <li>They are the checkbox options for a referral organisation's care types</li>
          <li>Free text is still allowed everywhere — this list is just the suggestions</li>
          <li>Renaming or deleting a type does not change values already stored on people or organisations</li>
        </ul>
      </InfoBox>
    </div>
  );
}
