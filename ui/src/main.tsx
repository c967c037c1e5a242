// First: the start's early calls go out before the rest of the page's script is evaluated.
import { firstRender } from './boot';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { App } from './App';
import { cn } from './foundation/cn';
import { installPageScripts } from './shell/page_scripts';

installPageScripts();

// While the early answers are on their way, the class-name merger builds its tables: its first
// use takes that time, which the first render would otherwise spend.
setTimeout(() => cn('p-0'), 0);

// The window itself never scrolls, only the panes inside it.
function keepWindowAtTopLeft() {
  if (window.scrollX !== 0 || window.scrollY !== 0) window.scrollTo(0, 0);
}
keepWindowAtTopLeft();
window.addEventListener('scroll', keepWindowAtTopLeft, { passive: true });

void firstRender.then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
