import { useEffect, useRef, useState, type ReactNode } from 'react';
import { AudioLines, Loader2 } from 'lucide-react';
import { cn } from '../foundation/cn';
import { isAudioFile } from '../foundation/meetingTranscript';
import { pointInElement } from './dropPoint';
import { claimFileDrops, onDragMove } from './fileDrag';

export interface AudioDropZoneProps {
  // The path of the first audio file dropped on the zone.
  onFileDrop: (path: string) => void;
  // Shows a busy overlay over the content.
  isProcessing?: boolean;
  disabled?: boolean;
  className?: string;
  children: ReactNode;
}

// Wraps content that takes dropped audio files. A drop on it with at least one audio file is
// its own; other drops go on to the window's drop handling.
export function AudioDropZone({
  onFileDrop,
  isProcessing = false,
  disabled = false,
  className,
  children,
}: AudioDropZoneProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [over, setOver] = useState(false);
  const latest = useRef({ onFileDrop, disabled });
  latest.current = { onFileDrop, disabled };

  useEffect(() => {
    const stopMoves = onDragMove((m) => {
      const el = ref.current;
      setOver(m.kind === 'over' && !latest.current.disabled && el !== null && pointInElement(m.position, el));
    });
    const stopClaims = claimFileDrops((drop) => {
      const el = ref.current;
      if (latest.current.disabled || !el || !pointInElement(drop.position, el)) return false;
      const audio = drop.paths.find((p) => isAudioFile(p));
      if (!audio) return false;
      latest.current.onFileDrop(audio);
      return true;
    });
    return () => {
      stopMoves();
      stopClaims();
    };
  }, []);

  return (
    <div
      ref={ref}
      data-audio-drop-zone=""
      data-drag-over={over ? 'true' : undefined}
      className={cn('relative', className)}
    >
      {children}
      {over && !isProcessing && (
        <div className="pointer-events-none absolute inset-0 z-20 flex items-center justify-center rounded-md border-2 border-dashed border-blue-400 bg-blue-50/80 text-sm font-medium text-blue-700">
          <AudioLines className="mr-2 h-5 w-5" />
          Drop an audio file to transcribe it
        </div>
      )}
      {isProcessing && (
        <div
          role="status"
          className="absolute inset-0 z-20 flex items-center justify-center rounded-md bg-white/70 text-sm font-medium text-slate-700"
        >
          <Loader2 className="mr-2 h-5 w-5 animate-spin" />
          Transcribing…
        </div>
      )}
    </div>
  );
}
