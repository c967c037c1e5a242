import { memo, useLayoutEffect, useRef } from 'react';
import { ROW_ICONS, rowIconCss, type RowIconName } from './rowIcons';

// The style sheet is made once per page, from the icons drawn the first time the sheet shows.
let madeCss: string | null = null;

// The style sheet of the tree rows' icons. The first time it shows, it draws each row icon once,
// hidden, and makes the sheet from their markup before the page paints.
export const RowIconSheet = memo(function RowIconSheet() {
  const drawn = useRef<HTMLDivElement>(null);
  const sheet = useRef<HTMLStyleElement>(null);
  useLayoutEffect(() => {
    if (madeCss === null && drawn.current) {
      const markup = new Map<RowIconName, string>();
      for (const el of drawn.current.children) {
        const name = el.getAttribute('data-name') as RowIconName | null;
        if (name) markup.set(name, el.outerHTML);
      }
      madeCss = rowIconCss(markup);
    }
    if (sheet.current && madeCss !== null) sheet.current.textContent = madeCss;
  }, []);
  return (
    <>
      <style ref={sheet}>{madeCss ?? ''}</style>
      {madeCss === null && (
        <div hidden ref={drawn}>
          {(Object.keys(ROW_ICONS) as RowIconName[]).map((name) => {
            const Icon = ROW_ICONS[name];
            return <Icon key={name} data-name={name} />;
          })}
        </div>
      )}
    </>
  );
});
