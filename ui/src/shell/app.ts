import { invoke } from './invoke';

export function getVersion(): Promise<string> {
  return invoke('app:version');
}

export function getName(): Promise<string> {
  return invoke('app:name');
}

// Starts the program again and ends this process.
export function restart(): Promise<void> {
  return invoke('process:restart');
}
