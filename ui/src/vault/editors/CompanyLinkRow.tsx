import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import type { CompanyLinkInput, CompanyMetadata } from '../../commands';
import { cn } from '../../foundation/cn';
import { departmentPaths } from './departmentTree';
import { inputClass } from './Field';
import { IconButton } from '../../components/IconButton';

export interface CompanyLinkRowProps {
  link: CompanyLinkInput;
  company: CompanyMetadata | undefined;
  onChange: (link: CompanyLinkInput) => void;
  onRemove: () => void;
}

const OTHER = '\u0000other';

// One organisation a person is linked to: relationship, active state and department.
export function CompanyLinkRow({ link, company, onChange, onRemove }: CompanyLinkRowProps) {
  const paths = departmentPaths(company?.departments).map((p) => ({ value: p.join('/'), label: p.join(' / ') }));
  const [typing, setTyping] = useState(false);
  const department = link.department ?? '';
  const inList = department === '' || paths.some((p) => p.value === department);
  const professional = link.relationship === 'professional';
  const active = link.active !== false;
  const setDepartment = (d: string) => onChange({ ...link, department: d.trim() === '' ? null : d });

  return (
    <li className="rounded border border-slate-200 p-2" data-testid="company-link">
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate text-sm font-medium">{link.name}</span>
        <button
          type="button"
          title={professional ? 'Switch to Employed' : 'Switch to Professional'}
          onClick={() => onChange({ ...link, relationship: professional ? 'employed' : 'professional' })}
          className="rounded border border-slate-300 px-1.5 text-xs hover:bg-slate-50"
        >
          {professional ? 'Professional' : 'Employed'}
        </button>
        <button
          type="button"
          title={active ? 'Mark as inactive' : 'Mark as active'}
          onClick={() => onChange({ ...link, active: !active })}
          className={cn(
            'rounded border px-1.5 text-xs',
            active ? 'border-emerald-300 text-emerald-700' : 'border-slate-300 text-slate-500',
          )}
        >
          {active ? 'Active' : 'Inactive'}
        </button>
        <IconButton
          variant="plain"
          title="Remove organisation"
          onClick={onRemove}
          className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
        >
          <Trash2 className="h-3.5 w-3.5" />
        </IconButton>
      </div>
      <div className="mt-1">
        {paths.length > 0 && inList && !typing ? (
          <select
            aria-label="Department"
            className={inputClass}
            value={department}
            onChange={(e) => {
              if (e.target.value === OTHER) {
                setTyping(true);
                setDepartment('');
              } else setDepartment(e.target.value);
            }}
          >
            <option value="">No department</option>
            {paths.map((p) => (
              <option key={p.value} value={p.value}>
                {p.label}
              </option>
            ))}
            <option value={OTHER}>Other...</option>
          </select>
        ) : (
          <div className="flex gap-1">
            <input
              aria-label="Department"
              className={inputClass}
              placeholder="Type department name..."
              value={department}
              onChange={(e) => setDepartment(e.target.value)}
            />
            {paths.length > 0 && (
              <button
                type="button"
                title="Switch back to department list"
                onClick={() => {
                  setTyping(false);
                  setDepartment('');
                }}
                className="shrink-0 rounded border border-slate-300 px-1.5 text-xs hover:bg-slate-50"
              >
                Use list
              </button>
            )}
          </div>
        )}
      </div>
    </li>
  );
}
