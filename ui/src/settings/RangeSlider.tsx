import type { ReactNode } from 'react';
import { cn } from '../foundation/cn';

export interface RangeSliderProps {
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  disabled?: boolean;
  onChange: (value: number) => void;
  // The value as shown to the right of the slider, in a box of `valueClassName` width.
  valueText: ReactNode;
  valueClassName: string;
  // Captions under the two ends of the slider.
  ends?: readonly [ReactNode, ReactNode];
}

// A slider named by its label, with its current value beside it and optional captions of its ends.
export function RangeSlider({
  label,
  min,
  max,
  step,
  value,
  disabled,
  onChange,
  valueText,
  valueClassName,
  ends,
}: RangeSliderProps) {
  return (
    <>
      <div className="flex items-center gap-2">
        <input
          type="range"
          aria-label={label}
          min={min}
          max={max}
          step={step}
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(Number(e.target.value))}
          className="flex-1"
        />
        <span className={cn('text-right tabular-nums text-slate-800', valueClassName)}>{valueText}</span>
      </div>
      {ends && (
        <div className="flex justify-between text-[10px] text-slate-400">
          <span>{ends[0]}</span>
          <span>{ends[1]}</span>
        </div>
      )}
    </>
  );
}
