import { afterStart } from '../shell';

type TooltipCode = typeof import('../foundation/selectionActionTooltip');

let code: TooltipCode | null = null;
let loading: Promise<TooltipCode> | null = null;

// The selection tooltip builds on the editor's code, so it comes as a script of its own, loaded
// once the start is over; an editor shown before then gets its tooltip when the code is in.
export function preloadSelectionTooltips(): Promise<TooltipCode> {
  return (loading ??= afterStart()
    .then(() => import('../foundation/selectionActionTooltip'))
    .then((loaded) => {
      code = loaded;
      return loaded;
    }));
}

// The tooltip's code, if it is in.
export function selectionTooltipCode(): TooltipCode | null {
  return code;
}
