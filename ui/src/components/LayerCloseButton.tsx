import type { ReactNode } from 'react';
import { X } from 'lucide-react';

export interface LayerCloseButtonProps {
  onClick: () => void;
  className: string;
  // The accessible name, also shown as the tooltip unless `tooltip` is false.
  label?: string;
  tooltip?: boolean;
  // The icon; default a cross.
  children?: ReactNode;
}

// The button in a modal layer's title bar that closes the layer; the focus goes to another
// element when the layer opens.
export function LayerCloseButton({ label = 'Close', tooltip = true, children, ...button }: LayerCloseButtonProps) {
  return (
    <button type="button" title={tooltip ? label : undefined} aria-label={label} data-dialog-close="true" {...button}>
      {children ?? <X className="h-4 w-4" />}
    </button>
  );
}
