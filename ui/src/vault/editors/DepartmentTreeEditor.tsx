import { useState, type DragEvent, type KeyboardEvent } from 'react';
import { Check, ChevronDown, ChevronRight, Plus, Trash2, X } from 'lucide-react';
import { cn } from '../../foundation/cn';
import {
  appendSubDepartment,
  isPrefix,
  moveDepartment,
  pathAfterRemoval,
  pathKey,
  removeDepartmentAt,
  renameDepartmentAt,
  type DepartmentDrop,
  type DepartmentNode,
  type DepartmentPath,
} from './departmentTree';
import { IconButton } from '../../components/IconButton';

export interface DepartmentTreeEditorProps {
  departments: DepartmentNode[];
  onChange: (tree: DepartmentNode[]) => void;
}

type DropTarget = string | null; // a node key, "between-<key>", "between-end"

const inputClass = 'min-w-0 flex-1 rounded border border-slate-300 px-1.5 py-0.5 text-sm';

// Edits a company's department tree: add, rename (double-click), delete with the subtree, and
// drag to reorder or re-parent. Every change is handed over as a whole new tree.
export function DepartmentTreeEditor({ departments, onChange }: DepartmentTreeEditorProps) {
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const [addingUnder, setAddingUnder] = useState<string | null>(null);
  const [newName, setNewName] = useState('');
  const [renaming, setRenaming] = useState<string | null>(null);
  const [renameText, setRenameText] = useState('');
  const [dragging, setDragging] = useState<DepartmentPath | null>(null);
  const [dropTarget, setDropTarget] = useState<DropTarget>(null);

  const expand = (key: string) => setExpanded((s) => new Set(s).add(key));
  const toggle = (key: string) =>
    setExpanded((s) => {
      const n = new Set(s);
      if (n.has(key)) n.delete(key);
      else n.add(key);
      return n;
    });

  const closeAdd = () => {
    setAddingUnder(null);
    setNewName('');
  };
  const confirmAdd = (path: DepartmentPath) => {
    const name = newName.trim();
    if (name) {
      onChange(appendSubDepartment(departments, path, name));
      if (path.length > 0) expand(pathKey(path));
    }
    closeAdd();
  };
  const confirmRename = (path: DepartmentPath, current: string) => {
    const name = renameText.trim();
    if (name && name !== current) onChange(renameDepartmentAt(departments, path, name));
    setRenaming(null);
  };

  const drop = (target: DepartmentDrop) => {
    const from = dragging;
    setDragging(null);
    setDropTarget(null);
    if (!from) return;
    const next = moveDepartment(departments, from, target);
    onChange(next);
    if (target.kind === 'onto' && !isPrefix(from, target.target)) {
      expand(pathKey(pathAfterRemoval(target.target, from)));
    }
  };

  const dropProps = (id: string, target: DepartmentDrop) => ({
    onDragOver: (e: DragEvent) => {
      if (!dragging) return;
      e.preventDefault();
      if (dropTarget !== id) setDropTarget(id);
    },
    onDragLeave: () => setDropTarget((t) => (t === id ? null : t)),
    onDrop: (e: DragEvent) => {
      e.preventDefault();
      e.stopPropagation();
      drop(target);
    },
  });

  const gap = (id: string, target: DepartmentDrop) => (
    <div
      data-testid={`gap-${id}`}
      className={cn('h-1 rounded', dragging && 'h-2', dropTarget === id && 'bg-blue-400')}
      {...dropProps(id, target)}
    />
  );

  const addInput = (path: DepartmentPath) => (
    <div className="flex items-center gap-1 py-0.5">
      <input
        // eslint-disable-next-line jsx-a11y/no-autofocus -- the field appears when the user asks to add a department, ready for typing
        autoFocus
        className={inputClass}
        placeholder="Department name..."
        value={newName}
        onChange={(e) => setNewName(e.target.value)}
        onKeyDown={(e: KeyboardEvent) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            confirmAdd(path);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            closeAdd();
          }
        }}
      />
      <IconButton
        variant="plain"
        title="Add"
        onClick={() => confirmAdd(path)}
        className="rounded p-0.5 hover:bg-slate-100"
      >
        <Check className="h-3.5 w-3.5" />
      </IconButton>
      <IconButton variant="plain" title="Cancel" onClick={closeAdd} className="rounded p-0.5 hover:bg-slate-100">
        <X className="h-3.5 w-3.5" />
      </IconButton>
    </div>
  );

  const renderNodes = (nodes: DepartmentNode[], parent: DepartmentPath) =>
    nodes.map((node, i) => {
      const path = [...parent, i];
      const key = pathKey(path);
      const children = node.children ?? [];
      const isOpen = expanded.has(key);
      const isDragged = dragging !== null && pathKey(dragging) === key;
      return (
        <li key={key}>
          {gap(`between-${key}`, { kind: 'before', target: path })}
          <div
            draggable={renaming !== key}
            onDragStart={(e) => {
              e.stopPropagation();
              e.dataTransfer?.setData('text/plain', node.name);
              setDragging(path);
            }}
            onDragEnd={() => {
              setDragging(null);
              setDropTarget(null);
            }}
            {...dropProps(key, { kind: 'onto', target: path })}
            data-testid={`department-${key}`}
            className={cn(
              'group flex items-center gap-1 rounded px-1 py-0.5 text-sm',
              isDragged && 'opacity-40',
              dropTarget === key && 'bg-blue-100',
            )}
          >
            {children.length > 0 ? (
              <IconButton
                variant="plain"
                label={isOpen ? 'Collapse' : 'Expand'}
                onClick={() => toggle(key)}
                className="rounded p-0.5 hover:bg-slate-100"
              >
                {isOpen ? <ChevronDown className="h-3.5 w-3.5" /> : <ChevronRight className="h-3.5 w-3.5" />}
              </IconButton>
            ) : (
              <span className="w-4" />
            )}
            {renaming === key ? (
              <>
                <input
                  // eslint-disable-next-line jsx-a11y/no-autofocus -- the field appears when the user asks to rename, ready for typing
                  autoFocus
                  className={inputClass}
                  value={renameText}
                  onChange={(e) => setRenameText(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') {
                      e.preventDefault();
                      confirmRename(path, node.name);
                    } else if (e.key === 'Escape') {
                      e.preventDefault();
                      e.stopPropagation();
                      setRenaming(null);
                    }
                  }}
                />
                <IconButton
                  variant="plain"
                  title="Rename"
                  onClick={() => confirmRename(path, node.name)}
                  className="rounded p-0.5 hover:bg-slate-100"
                >
                  <Check className="h-3.5 w-3.5" />
                </IconButton>
                <IconButton
                  variant="plain"
                  title="Cancel"
                  onClick={() => setRenaming(null)}
                  className="rounded p-0.5 hover:bg-slate-100"
                >
                  <X className="h-3.5 w-3.5" />
                </IconButton>
              </>
            ) : (
              <span
                className="min-w-0 flex-1 cursor-grab truncate"
                title="Double-click to rename"
                onDoubleClick={() => {
                  setRenaming(key);
                  setRenameText(node.name);
                }}
              >
                {node.name}
              </span>
            )}
            <IconButton
              variant="plain"
              title="Add sub-department"
              onClick={() => {
                setAddingUnder(key);
                setNewName('');
                expand(key);
              }}
              className="rounded p-0.5 text-slate-500 hover:bg-slate-100"
            >
              <Plus className="h-3.5 w-3.5" />
            </IconButton>
            <IconButton
              variant="plain"
              title={children.length > 0 ? 'Delete department and all sub-departments' : 'Delete department'}
              onClick={() => onChange(removeDepartmentAt(departments, path).tree)}
              className="rounded p-0.5 text-slate-500 hover:bg-red-50 hover:text-red-600"
            >
              <Trash2 className="h-3.5 w-3.5" />
            </IconButton>
          </div>
          {(isOpen || addingUnder === key) && (
            <ul className="ml-4">
              {isOpen && renderNodes(children, path)}
              {addingUnder === key && <li>{addInput(path)}</li>}
            </ul>
          )}
        </li>
      );
    });

  return (
    <div onDragLeave={(e) => e.currentTarget === e.target && setDropTarget(null)}>
      <ul>
        {renderNodes(departments, [])}
        {departments.length > 0 && <li>{gap('between-end', { kind: 'end' })}</li>}
      </ul>
      {addingUnder === 'root' && addInput([])}
      <button
        type="button"
        onClick={() => {
          setAddingUnder('root');
          setNewName('');
        }}
        className="mt-1 inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-sm text-blue-700 hover:bg-blue-50"
      >
        <Plus className="h-3.5 w-3.5" /> Add department
      </button>
      {departments.length === 0 && addingUnder === null && (
        <p className="mt-1 text-xs text-slate-500">No departments defined. Click "Add department" to create one.</p>
      )}
    </div>
  );
}
