import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { PersonOverview, type PersonOverviewProps } from './PersonOverview';

export interface PersonOverviewTarget {
  patient: string;
  specialty: string;
  episode: string;
  openedFor?: 'post-save' | string;
}

export interface PersonOverviewModalProps extends Pick<
  PersonOverviewProps,
  'vaultPath' | 'primarySpecialty' | 'onOpenReport' | 'onExtractWorkCapacity'
> {
  target: PersonOverviewTarget | null;
  onClose: () => void;
}

// Shows the person overview over the page; Escape or a click beside it closes it.
export function PersonOverviewModal({ target, onClose, ...rest }: PersonOverviewModalProps) {
  useEffect(() => {
    if (!target) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [target, onClose]);
  if (!target) return null;
  return createPortal(
    <div
      role="dialog"
      aria-modal="true"
      aria-label="Person overview"
      className="fixed inset-0 z-[350] flex items-center justify-center bg-slate-900/40 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <PersonOverview
        {...rest}
        patient={target.patient}
        specialty={target.specialty}
        episode={target.episode}
        openedFor={target.openedFor}
        onClose={onClose}
      />
    </div>,
    document.body,
  );
}
