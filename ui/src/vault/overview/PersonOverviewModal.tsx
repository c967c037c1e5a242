import { ModalFrame } from '../../components';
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
  if (!target) return null;
  return (
    <ModalFrame onClose={onClose} layer="fullscreen" label="Person overview" className="w-full max-w-3xl">
      <PersonOverview
        {...rest}
        patient={target.patient}
        specialty={target.specialty}
        episode={target.episode}
        openedFor={target.openedFor}
        onClose={onClose}
      />
    </ModalFrame>
  );
}
