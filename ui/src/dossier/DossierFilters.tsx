import { ChevronDown, ChevronRight } from 'lucide-react';
import type { DepartmentChoice } from './departments';

export interface DossierFiltersProps {
  open: boolean;
  onToggle: () => void;
  fromDate: string;
  toDate: string;
  onFromDate: (value: string) => void;
  onToDate: (value: string) => void;
  departments: DepartmentChoice[];
  department: string;
  onDepartment: (value: string) => void;
  includeSubDepartments: boolean;
  onIncludeSubDepartments: (value: boolean) => void;
}

const fieldClass =
  'mt-0.5 block rounded-md border border-slate-300 px-2 py-1 text-sm font-normal focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500';

// The period and department of a company question.
export function DossierFilters(props: DossierFiltersProps) {
  const Chevron = props.open ? ChevronDown : ChevronRight;
  return (
    <section className="border-b border-slate-200 px-5 py-2">
      <button
        type="button"
        aria-expanded={props.open}
        onClick={props.onToggle}
        className="flex items-center gap-1 text-sm font-medium text-slate-700"
      >
        <Chevron className="h-4 w-4" />
        Filters
      </button>
      {props.open && (
        <div className="mt-2 flex flex-wrap items-end gap-4 pb-1">
          <label className="text-xs font-medium text-slate-600">
            From
            <input
              type="date"
              value={props.fromDate}
              onChange={(e) => props.onFromDate(e.target.value)}
              className={fieldClass}
            />
          </label>
          <label className="text-xs font-medium text-slate-600">
            To
            <input
              type="date"
              value={props.toDate}
              onChange={(e) => props.onToDate(e.target.value)}
              className={fieldClass}
            />
          </label>
          {props.departments.length > 0 && (
            <label className="text-xs font-medium text-slate-600">
              Department
              <select
                value={props.department}
                onChange={(e) => props.onDepartment(e.target.value)}
                className={fieldClass}
              >
                <option value="">All departments</option>
                {props.departments.map((d) => (
                  <option key={d.value} value={d.value}>
                    {d.label}
                  </option>
                ))}
              </select>
            </label>
          )}
          {props.department && (
            <label className="flex items-center gap-1.5 text-sm text-slate-700">
              <input
                type="checkbox"
                checked={props.includeSubDepartments}
                onChange={(e) => props.onIncludeSubDepartments(e.target.checked)}
              />
              Include sub-departments
            </label>
          )}
        </div>
      )}
    </section>
  );
}
