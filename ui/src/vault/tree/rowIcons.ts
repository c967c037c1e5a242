import {
  Briefcase,
  CalendarDays,
  Check,
  ChevronDown,
  ChevronRight,
  ClipboardList,
  EyeOff,
  FileText,
  Folder,
  LayoutDashboard,
  ListTodo,
  Mail,
  MessagesSquare,
  Mic,
  MoreHorizontal,
  Share2,
  User,
  type LucideIcon,
} from 'lucide-react';

// The icons of the sidebar's tree rows. A tree row draws its icons as small background images
// (made once from these icons, see RowIconSheet) rather than as inline SVG: a keystroke in the
// search box brings in tens of new rows, and an inline SVG per icon is a whole tree of
// elements for the browser to make, lay out and paint each time.
export const ROW_ICONS = {
  briefcase: Briefcase,
  'calendar-days': CalendarDays,
  check: Check,
  'chevron-down': ChevronDown,
  'chevron-right': ChevronRight,
  'clipboard-list': ClipboardList,
  'eye-off': EyeOff,
  'file-text': FileText,
  folder: Folder,
  'layout-dashboard': LayoutDashboard,
  'list-todo': ListTodo,
  mail: Mail,
  'messages-square': MessagesSquare,
  mic: Mic,
  'more-horizontal': MoreHorizontal,
  'share-2': Share2,
  user: User,
} satisfies Record<string, LucideIcon>;

export type RowIconName = keyof typeof ROW_ICONS;

// The stroke colours of the row icons (the page's palette).
export const ROW_TONES = {
  'slate-400': '#94a3b8',
  'slate-500': '#64748b',
  'slate-800': '#1e293b',
  'amber-500': '#f59e0b',
  'amber-600': '#d97706',
  'sky-600': '#0284c7',
  'emerald-600': '#059669',
  'violet-600': '#7c3aed',
  'blue-600': '#2563eb',
  'indigo-500': '#6366f1',
  'rose-500': '#f43f5e',
} as const;

export type RowTone = keyof typeof ROW_TONES;

// The icons as the rows use them; an icon in a button darkens while the button is hovered.
export const ROW_ICON_USES: readonly (readonly [RowIconName, RowTone])[] = [
  ['chevron-down', 'slate-400'],
  ['chevron-right', 'slate-400'],
  ['user', 'slate-500'],
  ['layout-dashboard', 'slate-500'],
  ['clipboard-list', 'slate-500'],
  ['more-horizontal', 'slate-500'],
  ['briefcase', 'violet-600'],
  ['folder', 'amber-600'],
  ['calendar-days', 'sky-600'],
  ['check', 'emerald-600'],
  ['file-text', 'slate-500'],
  ['mail', 'amber-500'],
  ['mic', 'rose-500'],
  ['list-todo', 'blue-600'],
  ['share-2', 'amber-600'],
  ['messages-square', 'indigo-500'],
  ['eye-off', 'slate-500'],
];

export const HOVER_TONE: RowTone = 'slate-800';

export function rowIconId(name: RowIconName, tone: RowTone): string {
  return `${name}.${tone}`;
}

function imageUrl(markup: string, colour: string): string {
  return `url("data:image/svg+xml,${encodeURIComponent(markup.replaceAll('currentColor', colour))}")`;
}

// The style sheet of the row icons from the SVG markup of each icon (as its lucide component
// draws it, in currentColor): one rule per icon and colour, and the darker colour inside a
// hovered button for icons drawn in slate-500.
export function rowIconCss(markup: ReadonlyMap<RowIconName, string>): string {
  const rules = [
    '[data-row-icon]{display:inline-block;flex-shrink:0;width:.875rem;height:.875rem;background-repeat:no-repeat;background-size:100% 100%}',
  ];
  for (const [name, tone] of ROW_ICON_USES) {
    const svg = markup.get(name);
    if (!svg) continue;
    const id = rowIconId(name, tone);
    rules.push(`[data-row-icon="${id}"]{background-image:${imageUrl(svg, ROW_TONES[tone])}}`);
    if (tone === 'slate-500')
      rules.push(`button:hover>[data-row-icon="${id}"]{background-image:${imageUrl(svg, ROW_TONES[HOVER_TONE])}}`);
  }
  return rules.join('\n');
}
