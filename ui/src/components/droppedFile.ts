import { fileBaseName } from './fileNames';

// A file dropped on the window, with what the page can do with it.
export interface DroppedFile {
  path: string;
  name: string;
  // Lower case, without the dot; empty when the name has none.
  extension: string;
  // A document whose text the active model can read (PDF and common images).
  canExtractText: boolean;
  // A medical imaging file, stored but never read.
  isImaging: boolean;
}

const TEXT_READABLE = new Set(['pdf', 'png', 'jpg', 'jpeg', 'gif', 'webp']);
const IMAGING = new Set(['dcm', 'dicom', 'nii', 'ima']);

export function droppedFile(path: string): DroppedFile {
  const name = fileBaseName(path);
  const dot = name.lastIndexOf('.');
  const extension = dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toLowerCase() : '';
  return {
    path,
    name,
    extension,
    canExtractText: TEXT_READABLE.has(extension),
    isImaging: IMAGING.has(extension) || name.toLowerCase().endsWith('.nii.gz'),
  };
}
