import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useLatest } from '../hooks/useLatest';
import { ArrowUp, Maximize2, Minimize2 } from 'lucide-react';
import { Annotation, Compartment, EditorState, type Extension } from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  dropCursor,
  highlightActiveLineGutter,
  keymap,
  lineNumbers as lineNumbersExt,
  placeholder as placeholderExt,
  tooltips,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { foldGutter as foldGutterExt, foldKeymap, indentOnInput } from '@codemirror/language';
import { searchKeymap } from '@codemirror/search';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { yamlFrontmatter } from '@codemirror/lang-yaml';
import { LanguageDescription } from '@codemirror/language';
import { cn } from '../foundation/cn';
import { boundedParsing } from './boundedParse';
import { deleteGutter } from './deleteGutter';
import { warmEditorFonts } from './fontWarmup';
import { headingFold } from './headingFold';
import { markdownLines } from './markdownLines';
import { collectHeadings, type OutlineHeading } from './headingOutline';
import { MarkdownOutline } from './MarkdownOutline';
import type { MarkdownEditorProps } from './markdownEditorProps';
import { cssSize } from './cssSize';
import { markdownLook, sizeTheme } from './markdownTheme';
import { ensurePortalRoot } from './portalRoot';
import { IconButton } from './IconButton';

// Marks the transactions that carry a text set from outside, which are not reported back.
const fromOutside = Annotation.define<boolean>();

// Texts longer than this (in characters) are long: typing in them is reported after a pause.
const LARGE_TEXT = 200_000;
const TYPING_PAUSE_MS = 300;

// The languages of fenced code blocks are loaded on first use; the list itself only once.
let codeLanguages: Promise<readonly LanguageDescription[]> | null = null;
function loadCodeLanguages(): Promise<readonly LanguageDescription[]> {
  codeLanguages ??= import('@codemirror/language-data').then((m) => m.languages);
  return codeLanguages;
}

// A fence's language is found by its exact name or alias: a looser match would take, say,
// "text" for a language whose alias it contains and parse plain text blocks as that language.
function markdownSupport(frontmatter: boolean, languages?: readonly LanguageDescription[]): Extension {
  const md = markdown({
    base: markdownLanguage,
    codeLanguages: languages ? (info) => LanguageDescription.matchLanguageName(languages, info, false) : undefined,
  });
  const support = frontmatter ? yamlFrontmatter({ content: md }) : md;
  return [boundedParsing(support, LARGE_TEXT), headingFold, markdownLines];
}

function sameOutline(a: readonly OutlineHeading[], b: readonly OutlineHeading[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i].line !== b[i].line || a[i].level !== b[i].level || a[i].text !== b[i].text) return false;
  }
  return true;
}

// The smallest change turning `from` into `to`, so that the cursor stays where it was.
function minimalChange(from: string, to: string): { from: number; to: number; insert: string } {
  let start = 0;
  const max = Math.min(from.length, to.length);
  while (start < max && from.charCodeAt(start) === to.charCodeAt(start)) start++;
  let endA = from.length;
  let endB = to.length;
  while (endA > start && endB > start && from.charCodeAt(endA - 1) === to.charCodeAt(endB - 1)) {
    endA--;
    endB--;
  }
  return { from: start, to: endA, insert: to.slice(start, endB) };
}

// The Markdown editor on CodeMirror. Loaded on demand through MarkdownEditor.
export function MarkdownEditorView({
  value,
  onChange,
  height,
  minHeight,
  maxHeight,
  placeholder,
  readOnly = false,
  editable = true,
  autoFocus = false,
  lineNumbers = false,
  foldGutter = false,
  extraExtensions,
  className,
  showOutline = false,
  showBackToTop = false,
  reading = false,
  allowFullscreen = true,
  variant = 'default',
  showDeleteGutter = false,
  onLineDeleted,
  onBlur,
  ariaLabel,
  frontmatter = false,
  flushRef,
}: MarkdownEditorProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const lastText = useRef(value);
  const callbacksRef = useLatest({ onChange, onLineDeleted, onBlur });
  const [compartments] = useState(() => ({
    language: new Compartment(),
    editable: new Compartment(),
    lineNumbers: new Compartment(),
    fold: new Compartment(),
    del: new Compartment(),
    placeholder: new Compartment(),
    look: new Compartment(),
    size: new Compartment(),
    extra: new Compartment(),
    label: new Compartment(),
  }));
  // The extensions outside the compartments, kept for a new editor state.
  const fixedExtensions = useRef<Extension[]>([]);
  const pendingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Typing held until the focus leaves (when the owner flushes on its own).
  const held = useRef(false);
  const holdTypingRef = useLatest(flushRef !== undefined);
  const cancelPending = () => {
    if (pendingTimer.current) clearTimeout(pendingTimer.current);
    pendingTimer.current = null;
    held.current = false;
  };
  const hasPending = () => pendingTimer.current !== null || held.current;
  const reportNow = (view: EditorView) => {
    cancelPending();
    const text = view.state.doc.toString();
    if (text === lastText.current) return;
    lastText.current = text;
    callbacksRef.current.onChange?.(text);
  };
  const schedulePending = (view: EditorView) => {
    cancelPending();
    if (holdTypingRef.current) held.current = true;
    else pendingTimer.current = setTimeout(() => reportNow(view), TYPING_PAUSE_MS);
  };
  const [fullscreen, setFullscreen] = useState(false);
  const [headings, setHeadings] = useState<OutlineHeading[]>(() => (showOutline ? collectHeadings(value) : []));
  const [scrolled, setScrolled] = useState(false);
  const outlineTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const outlineFrame = useRef<number | null>(null);
  const wantOutlineRef = useLatest(showOutline);

  const ro = readOnly || !editable;
  // The size theme, made again only when a size changes.
  const fills = fullscreen || height !== undefined;
  const minCss = cssSize(minHeight);
  const maxCss = cssSize(maxHeight);
  const sizing = useMemo(
    () => (fills ? sizeTheme('100%') : sizeTheme(undefined, minCss, maxCss)),
    [fills, minCss, maxCss],
  );

  const refreshOutline = (view: EditorView, delay: number) => {
    if (!wantOutlineRef.current) return;
    if (outlineTimer.current) clearTimeout(outlineTimer.current);
    if (outlineFrame.current !== null) cancelAnimationFrame(outlineFrame.current);
    outlineFrame.current = null;
    // The scan runs after the next frame is painted, so that a text just opened or typed is
    // shown before the outline of a long text is read.
    outlineTimer.current = setTimeout(() => {
      outlineTimer.current = null;
      outlineFrame.current = requestAnimationFrame(() => {
        outlineFrame.current = null;
        outlineTimer.current = setTimeout(() => {
          outlineTimer.current = null;
          const next = collectHeadings(view.state.doc.toString());
          // Typing inside a paragraph moves the headings' positions but not their lines: the
          // list is only replaced when what it shows changed.
          setHeadings((prev) => (sameOutline(prev, next) ? prev : next));
        }, 0);
      });
    }, delay);
  };

  // Created once; every later change of the properties goes through a compartment.
  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const c = compartments;
    const configurable: Extension[] = [
      c.language.of(markdownSupport(frontmatter)),
      c.editable.of([EditorState.readOnly.of(ro), EditorView.editable.of(!ro)]),
      c.lineNumbers.of(lineNumbers ? [lineNumbersExt(), highlightActiveLineGutter()] : []),
      c.fold.of(foldGutter ? foldGutterExt() : []),
      c.del.of(showDeleteGutter ? deleteGutter((kind) => callbacksRef.current.onLineDeleted?.(kind)) : []),
      c.placeholder.of(placeholder ? placeholderExt(placeholder) : []),
      c.look.of(markdownLook(reading)),
      c.size.of(sizing),
      c.extra.of(extraExtensions ? [...extraExtensions] : []),
      c.label.of(ariaLabel ? EditorView.contentAttributes.of({ 'aria-label': ariaLabel }) : []),
    ];
    fixedExtensions.current = [
      history(),
      drawSelection(),
      dropCursor(),
      indentOnInput(),
      EditorView.lineWrapping,
      keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...foldKeymap]),
      tooltips({ parent: ensurePortalRoot(), position: 'fixed' }),
      EditorView.updateListener.of((update) => {
        if (!update.docChanged) return;
        const large = update.state.doc.length > LARGE_TEXT;
        refreshOutline(update.view, large ? 600 : 200);
        if (update.transactions.some((tr) => tr.annotation(fromOutside))) return;
        // Typing in a long text is reported once the keys pause, so that the page around the
        // editor is not rendered again for every key; any other edit is reported at once.
        const typing = update.transactions.some(
          (tr) => tr.isUserEvent('input') || tr.isUserEvent('delete.backward') || tr.isUserEvent('delete.forward'),
        );
        if (large && typing) schedulePending(update.view);
        else reportNow(update.view);
      }),
      EditorView.domEventHandlers({
        blur: (_event, v) => {
          if (hasPending()) reportNow(v);
          callbacksRef.current.onBlur?.();
          return false;
        },
      }),
    ];
    const extensions = [...configurable, ...fixedExtensions.current];
    const view = new EditorView({ state: EditorState.create({ doc: value, extensions }), parent: host });
    viewRef.current = view;
    lastText.current = value;
    warmEditorFonts(() => markdownSupport(false));
    const onScroll = () => setScrolled(view.scrollDOM.scrollTop > 200);
    view.scrollDOM.addEventListener('scroll', onScroll, { passive: true });
    if (autoFocus) view.focus();
    if (flushRef) {
      flushRef.current = () => {
        if (hasPending()) reportNow(view);
        return view.state.doc.toString();
      };
    }
    let alive = true;
    void loadCodeLanguages().then((languages) => {
      if (!alive) return;
      view.dispatch({
        effects: c.language.reconfigure(markdownSupport(frontmatter, languages)),
      });
    });
    return () => {
      alive = false;
      if (hasPending()) reportNow(view);
      if (flushRef && flushRef.current) flushRef.current = null;
      if (outlineTimer.current) clearTimeout(outlineTimer.current);
      if (outlineFrame.current !== null) cancelAnimationFrame(outlineFrame.current);
      view.scrollDOM.removeEventListener('scroll', onScroll);
      view.destroy();
      viewRef.current = null;
    };
    // The view is created once; the effects below keep it in step with the properties.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, []);

  // A text given from outside replaces the editor's text unless it is the one it reported. It
  // goes in while the page commits the render that brought it, so that the frame painted next
  // shows it (an effect run after the commit could wait behind the page's other work).
  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || value === lastText.current) return;
    // The text from outside wins over edits not yet reported.
    cancelPending();
    const current = view.state.doc.toString();
    lastText.current = value;
    if (current === value) return;
    const change = minimalChange(current, value);
    if (change.insert.length > LARGE_TEXT / 4) {
      // A new long text (another report opened) starts a new editor state: its first screen
      // is drawn at once even while the editor is scrolled out of sight, and undo does not
      // go back into the text it replaced.
      const c = compartments;
      const kept = (Object.keys(c) as (keyof typeof c)[]).map((k) => c[k].of(c[k].get(view.state) ?? []));
      performance.mark('editor-text-given');
      view.setState(EditorState.create({ doc: value, extensions: [...kept, ...fixedExtensions.current] }));
      performance.mark('editor-text-set');
      refreshOutline(view, 0);
      return;
    }
    const head = Math.min(view.state.selection.main.head, value.length);
    view.dispatch({
      changes: change,
      selection:
        change.to <= head || change.from >= head
          ? undefined
          : { anchor: Math.min(change.from + change.insert.length, value.length) },
      annotations: fromOutside.of(true),
    });
    // Only a new text is put in; the compartments and the outline's refresher serve every text.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [value]);

  const reconfigure = (compartment: Compartment, ext: Extension) => {
    viewRef.current?.dispatch({ effects: compartment.reconfigure(ext) });
  };
  useEffect(
    () => reconfigure(compartments.editable, [EditorState.readOnly.of(ro), EditorView.editable.of(!ro)]),
    [compartments.editable, ro],
  );
  useEffect(
    () => reconfigure(compartments.lineNumbers, lineNumbers ? [lineNumbersExt(), highlightActiveLineGutter()] : []),
    [compartments.lineNumbers, lineNumbers],
  );
  useEffect(() => reconfigure(compartments.fold, foldGutter ? foldGutterExt() : []), [compartments.fold, foldGutter]);
  useEffect(
    () =>
      reconfigure(
        compartments.del,
        showDeleteGutter ? deleteGutter((kind) => callbacksRef.current.onLineDeleted?.(kind)) : [],
      ),
    [callbacksRef, compartments.del, showDeleteGutter],
  );
  useEffect(
    () => reconfigure(compartments.placeholder, placeholder ? placeholderExt(placeholder) : []),
    [compartments.placeholder, placeholder],
  );
  useEffect(() => reconfigure(compartments.look, markdownLook(reading)), [compartments.look, reading]);
  useEffect(() => reconfigure(compartments.size, sizing), [compartments.size, sizing]);
  // Extensions are compared one by one, so that a new array holding the same ones changes nothing.
  const extraRef = useRef(extraExtensions);
  useEffect(() => {
    const before = extraRef.current ?? [];
    const now = extraExtensions ?? [];
    extraRef.current = extraExtensions;
    if (before.length === now.length && before.every((e, i) => e === now[i])) return;
    reconfigure(compartments.extra, [...now]);
  }, [compartments.extra, extraExtensions]);
  useEffect(
    () =>
      reconfigure(compartments.label, ariaLabel ? EditorView.contentAttributes.of({ 'aria-label': ariaLabel }) : []),
    [ariaLabel, compartments.label],
  );
  useEffect(() => {
    const view = viewRef.current;
    if (showOutline && view) setHeadings(collectHeadings(view.state.doc.toString()));
  }, [showOutline]);

  const goTo = (h: OutlineHeading) => {
    const view = viewRef.current;
    if (!view) return;
    const doc = view.state.doc;
    const pos = h.line <= doc.lines ? doc.line(h.line).from : doc.length;
    view.dispatch({ selection: { anchor: pos }, effects: EditorView.scrollIntoView(pos, { y: 'start' }) });
    view.focus();
  };

  const toTop = () => {
    const view = viewRef.current;
    if (!view) return;
    view.scrollDOM.scrollTo({ top: 0 });
    setScrolled(false);
  };

  const fixedHeight = !fullscreen && height !== undefined ? cssSize(height) : undefined;
  return (
    <div
      role="presentation"
      data-markdown-editor=""
      data-fullscreen={fullscreen ? 'true' : undefined}
      style={fixedHeight !== undefined ? { height: fixedHeight } : undefined}
      onKeyDown={(e) => {
        if (fullscreen && e.key === 'Escape' && !e.defaultPrevented) {
          e.preventDefault();
          setFullscreen(false);
        }
      }}
      className={cn(
        'relative flex min-h-0 overflow-hidden',
        // The editor's own focus is marked on its box, as a text field's is.
        variant === 'default'
          ? 'rounded-md border border-slate-300 bg-white has-[.cm-focused]:border-blue-500 has-[.cm-focused]:ring-1 has-[.cm-focused]:ring-blue-500'
          : 'bg-transparent has-[.cm-focused]:ring-2 has-[.cm-focused]:ring-inset has-[.cm-focused]:ring-blue-500',
        ro && variant === 'default' && 'bg-slate-50',
        className,
        fullscreen && 'fixed inset-0 z-[300] h-auto rounded-none border-0 bg-white p-4',
      )}
    >
      <div ref={hostRef} className="relative min-h-0 min-w-0 flex-1 [&_.cm-editor]:h-full" />
      {showOutline && headings.length > 0 && <MarkdownOutline headings={headings} onSelect={goTo} />}
      {allowFullscreen && (
        <IconButton
          variant="plain"
          title={fullscreen ? 'Exit fullscreen' : 'Fullscreen'}
          onClick={() => {
            setFullscreen((f) => !f);
            requestAnimationFrame(() => viewRef.current?.focus());
          }}
          className={cn(
            'absolute top-1.5 z-10 rounded bg-white/80 p-1 text-slate-400 hover:bg-slate-100 hover:text-slate-700',
            showOutline && headings.length > 0 ? 'right-[12.5rem]' : 'right-1.5',
          )}
        >
          {fullscreen ? <Minimize2 className="h-3.5 w-3.5" /> : <Maximize2 className="h-3.5 w-3.5" />}
        </IconButton>
      )}
      {showBackToTop && scrolled && (
        <IconButton
          variant="plain"
          title="Back to top"
          onClick={toTop}
          className={cn(
            'absolute bottom-3 z-10 rounded-full border border-slate-200 bg-white p-1.5 text-slate-500 shadow hover:text-slate-800',
            showOutline && headings.length > 0 ? 'right-[13rem]' : 'right-4',
          )}
        >
          <ArrowUp className="h-4 w-4" />
        </IconButton>
      )}
    </div>
  );
}
