export interface OutlineHeading {
  level: number;
  text: string;
  // Position of the heading's line start in the text.
  from: number;
  line: number;
}

// The ATX headings of a Markdown text, outside fenced code blocks.
export function collectHeadings(text: string): OutlineHeading[] {
  const out: OutlineHeading[] = [];
  let pos = 0;
  let lineNo = 0;
  let fence: string | null = null;
  while (pos <= text.length) {
    let end = text.indexOf('\n', pos);
    if (end < 0) end = text.length;
    lineNo += 1;
    const first = text.charCodeAt(pos);
    // Only lines starting with "#", "`", "~" or spaces can matter; the rest are skipped cheaply.
    if (first === 35 || first === 96 || first === 126 || first === 32) {
      const line = text.slice(pos, end);
      const f = /^ {0,3}(`{3,}|~{3,})/.exec(line);
      if (f) {
        if (fence === null) fence = f[1][0];
        else if (f[1][0] === fence) fence = null;
      } else if (fence === null) {
        const m = /^ {0,3}(#{1,6})[ \t]+(.*?)[ \t#]*$/.exec(line);
        if (m && m[2] !== '') out.push({ level: m[1].length, text: m[2], from: pos, line: lineNo });
      }
    }
    pos = end + 1;
  }
  return out;
}
