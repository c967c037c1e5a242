import { useEffect, useMemo, useRef, useState } from 'react';
import { useLatest } from '../hooks/useLatest';
import { AlertCircle } from 'lucide-react';
import { MarkdownEditorView } from './MarkdownEditorView';
import { frontmatterCompletions } from './frontmatterCompletions';
import type { FrontmatterEditorProps } from './frontmatterEditorProps';
import { buildFrontmatterText, parseFrontmatterText, type FrontmatterProblem } from './frontmatterText';

// How long typing must pause before the text is read back.
export const FRONTMATTER_PARSE_DELAY_MS = 250;

function sameValues(a: Readonly<Record<string, string>>, b: Readonly<Record<string, string>>): boolean {
  const ka = Object.keys(a);
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
}

// The front-matter editor on the Markdown editor. Loaded on demand through FrontmatterEditor.
export function FrontmatterEditorView({
  schema,
  values,
  body,
  onChange,
  onErrorsChange,
  valueCompletions,
  height,
  minHeight,
  maxHeight,
  placeholder,
  readOnly,
  className,
  extraExtensions,
  ariaLabel,
}: FrontmatterEditorProps) {
  const [text, setText] = useState(() => buildFrontmatterText(schema, values, body));
  const [problems, setProblems] = useState<FrontmatterProblem[]>([]);
  // What the editor last reported (or was given): a change of the properties to anything else
  // comes from outside and rebuilds the text.
  const known = useRef({ values, body });
  const latestRef = useLatest({ text, schema, values, onChange, onErrorsChange });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const dirty = useRef(false);
  const reportedErrors = useRef(0);

  const schemaKey = schema.map((f) => `${f.key}:${f.kind}:${f.omitWhenEmpty ? 1 : 0}`).join('|');
  useEffect(() => {
    if (sameValues(known.current.values, values) && known.current.body === body) return;
    known.current = { values, body };
    if (timer.current) clearTimeout(timer.current);
    dirty.current = false;
    setText(buildFrontmatterText(schema, values, body));
    setProblems([]);
    // The schema counts by its content; a new array with the same fields changes nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [values, body, schemaKey]);

  const parseNow = () => {
    if (timer.current) {
      clearTimeout(timer.current);
      timer.current = null;
    }
    if (!dirty.current) return;
    dirty.current = false;
    const cur = latestRef.current;
    const result = parseFrontmatterText(cur.text, cur.schema, cur.values);
    setProblems(result.problems);
    if (result.invalidValues !== reportedErrors.current) {
      reportedErrors.current = result.invalidValues;
      cur.onErrorsChange?.(result.invalidValues);
    }
    if (!result.complete) return;
    known.current = { values: result.values, body: result.body };
    cur.onChange(result.values, result.body);
  };

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const completionExt = useMemo(
    () => (valueCompletions ? [frontmatterCompletions(valueCompletions)] : []),
    [valueCompletions],
  );
  const extensions = useMemo(() => [...completionExt, ...(extraExtensions ?? [])], [completionExt, extraExtensions]);

  return (
    <div className={className}>
      <MarkdownEditorView
        value={text}
        onChange={(t) => {
          latestRef.current.text = t;
          setText(t);
          dirty.current = true;
          if (timer.current) clearTimeout(timer.current);
          timer.current = setTimeout(parseNow, FRONTMATTER_PARSE_DELAY_MS);
        }}
        onBlur={parseNow}
        height={height}
        minHeight={minHeight}
        maxHeight={maxHeight}
        placeholder={placeholder}
        readOnly={readOnly}
        ariaLabel={ariaLabel}
        frontmatter
        allowFullscreen={false}
        extraExtensions={extensions}
      />
      {problems.length > 0 && (
        <ul role="alert" className="mt-1 flex flex-col gap-0.5 text-xs text-red-700">
          {problems.map((p, i) => (
            <li key={`${p.line}:${i}`} className="flex items-center gap-1">
              <AlertCircle className="h-3 w-3 shrink-0" />
              {`Line ${p.line}: ${p.message}`}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
