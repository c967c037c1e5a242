import {
  CalendarPlus,
  CheckCircle2,
  Edit3,
  FileHeart,
  FolderOpen,
  FolderPlus,
  Link2,
  Mail,
  MessageSquare,
  MoveRight,
  PenLine,
  Plus,
  RotateCcw,
  Trash2,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { DropdownMenu, type DropdownMenuItem } from './DropdownMenu';

export type NodeType = 'patient' | 'specialty' | 'sick_leave' | 'report' | 'case' | 'company' | 'department';

export interface NodeActionMenuProps {
  type: NodeType;
  onEdit?: () => void;
  onAskQuestion?: () => void;
  onAddSpecialty?: () => void;
  onNewCase?: () => void;
  onNewEpisode?: () => void;
  onNewConsultation?: () => void;
  onAddCorrespondence?: () => void;
  onAddMedicalHistory?: () => void;
  onManageReferences?: () => void;
  onMove?: () => void;
  onCloseEpisode?: () => void;
  onReopenEpisode?: () => void;
  onLinkToCase?: () => void;
  onRename?: () => void;
  onGoToFolder?: () => void;
  onDelete?: () => void;
}

const icon = 'h-3.5 w-3.5';

// The entries of the menu in their fixed order: only those whose callback is given.
function menuItems(p: NodeActionMenuProps): DropdownMenuItem[] {
  const items: DropdownMenuItem[] = [];
  const add = (label: string, fn: (() => void) | undefined, i: ReactNode, extra: Partial<DropdownMenuItem> = {}) => {
    if (fn) items.push({ label, onClick: fn, icon: i, ...extra });
  };
  add('Edit', p.onEdit, <Edit3 className={icon} />);
  add('Ask Question', p.onAskQuestion, <MessageSquare className={icon} />);
  if (p.type === 'patient') {
    add('Add Domain', p.onAddSpecialty, <FolderPlus className={icon} />);
    add('New Case', p.onNewCase, <Plus className={icon} />);
  }
  if (p.type === 'specialty') {
    add('New Episode', p.onNewEpisode, <CalendarPlus className={icon} />);
    add('New Case', p.onNewCase, <Plus className={icon} />);
  }
  if (p.type === 'sick_leave') {
    add('New Session', p.onNewConsultation, <Plus className={icon} />);
    add('Add Clinical Correspondence', p.onAddCorrespondence, <Mail className={icon} />);
    add('Add Medical History', p.onAddMedicalHistory, <FileHeart className={icon} />);
    add('Linked Episodes', p.onManageReferences, <Link2 className={icon} />);
    add('Move to…', p.onMove, <MoveRight className={icon} />);
    add('Close Episode', p.onCloseEpisode, <CheckCircle2 className={icon} />);
    add('Reopen Episode', p.onReopenEpisode, <RotateCcw className={icon} />);
    if (p.onLinkToCase) {
      items.push({ label: 'Advanced', separator: true });
      add('Link to Case', p.onLinkToCase, <Link2 className={icon} />);
    }
  }
  if (p.type === 'report') {
    add('Rename', p.onRename, <PenLine className={icon} />);
    add('Move to…', p.onMove, <MoveRight className={icon} />);
  }
  add('Go to Folder', p.onGoToFolder, <FolderOpen className={icon} />);
  add('Delete', p.onDelete, <Trash2 className={icon} />, { variant: 'danger' });
  return items;
}

// Whether the node of this type has any entry at all, found without making the entries.
function hasEntries(p: NodeActionMenuProps): boolean {
  if (p.onEdit || p.onAskQuestion || p.onGoToFolder || p.onDelete) return true;
  switch (p.type) {
    case 'patient':
      return !!(p.onAddSpecialty || p.onNewCase);
    case 'specialty':
      return !!(p.onNewEpisode || p.onNewCase);
    case 'sick_leave':
      return !!(
        p.onNewConsultation ||
        p.onAddCorrespondence ||
        p.onAddMedicalHistory ||
        p.onManageReferences ||
        p.onMove ||
        p.onCloseEpisode ||
        p.onReopenEpisode ||
        p.onLinkToCase
      );
    case 'report':
      return !!(p.onRename || p.onMove);
    default:
      return false;
  }
}

// The action menu of a vault tree node, with its entries in a fixed order; only the entries
// whose callback is given are shown, and a node without any shows no menu. The entries are made
// when the menu opens, with the callbacks the node was last drawn with.
export function NodeActionMenu(p: NodeActionMenuProps) {
  if (!hasEntries(p)) return null;
  return <DropdownMenu items={() => menuItems(p)} />;
}
