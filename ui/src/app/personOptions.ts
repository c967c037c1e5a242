import type { SelectOption } from '../components';

export interface PersonChoice {
  name: string;
  folder_name: string;
}

const folderDate = /\((\d{4}-\d{2}-\d{2})\)/;

// The person picker's options: the name, followed by the date of birth in parentheses when the
// folder name holds one.
export function personOptions(persons: PersonChoice[]): SelectOption[] {
  return persons.map((p) => {
    const date = folderDate.exec(p.folder_name)?.[1];
    return { value: p.folder_name, label: date ? `${p.name} (${date})` : p.name };
  });
}
