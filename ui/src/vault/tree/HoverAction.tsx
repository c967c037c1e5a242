import type { ReactNode } from 'react';

export interface HoverActionProps {
  title: string;
  onClick: () => void;
  children: ReactNode;
}

// A small icon button among a tree row's hover actions.
export function HoverAction({ title, onClick, children }: HoverActionProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
      className="flex rounded p-0.5 hover:bg-slate-200"
    >
      {children}
    </button>
  );
}
