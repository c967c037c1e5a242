// The one-page snapshot of the person overview: a stand-alone HTML document, saved as a file or
// printed; and the reader of the open questions noted for the next consultation.

import { dialog } from '../shell';
import { writeExportFile } from '../commands';
import { sanitizeFileName } from './index';
import { localDateKey, twoDigits } from './calendarDates';
import type { OpenQuestion, OverviewWorkCapacity, PersonOverviewData } from './personOverviewData';

const QUESTIONS_HEADING = /^#{2,3}\s*vragen volgende keer/i;
const ANY_HEADING = /^#{1,6}\s/;
const BULLET = /^\s*[-*+]\s+(.*)$/;
const BOX = /^\[([ xX])\](?:\s+|$)/;

export function extractNextSessionQuestions(text: string): OpenQuestion[] {
  if (!text) return [];
  const lines = text.split('\n').map((l) => (l.endsWith('\r') ? l.slice(0, -1) : l));
  const start = lines.findIndex((l) => QUESTIONS_HEADING.test(l));
  if (start < 0) return [];
  const questions: OpenQuestion[] = [];
  for (const line of lines.slice(start + 1)) {
    if (ANY_HEADING.test(line)) break;
    const bullet = BULLET.exec(line);
    if (!bullet) continue;
    let rest = bullet[1];
    let checked = false;
    const box = BOX.exec(rest);
    if (box) {
      checked = box[1] !== ' ';
      rest = rest.slice(box[0].length);
    }
    rest = rest.trim();
    if (rest === '' || /^\[.*\]$/.test(rest)) continue;
    questions.push({ text: rest, checked });
  }
  return questions;
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function num(n: number): string {
  return Number.isInteger(n) ? String(n) : n.toFixed(1);
}

function clampPercent(p: number): number {
  return Math.min(100, Math.max(0, p));
}

const STYLE = [
  'body { font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif; color: #1a1a1a; max-width: 720px; margin: 24px auto; padding: 0 20px; line-height: 1.5; }',
  'h1 { font-size: 22px; margin: 0 0 2px; }',
  '.sub { color: #555; margin: 0 0 2px; }',
  '.status { color: #b04a2f; font-weight: 600; margin: 4px 0 18px; }',
  'h2 { font-size: 14px; text-transform: uppercase; letter-spacing: .06em; color: #888; border-bottom: 1px solid #e6e1d8; padding-bottom: 4px; margin: 22px 0 8px; }',
  'ul { margin: 6px 0; padding-left: 18px; }',
  '.questions li { margin: 4px 0; }',
  '.reports li { margin: 2px 0; font-family: ui-monospace, Menlo, monospace; font-size: 13px; }',
  '.muted { color: #999; font-style: italic; }',
  '.stamp { margin-top: 32px; padding-top: 10px; border-top: 1px solid #e6e1d8; color: #999; font-size: 11px; }',
].join('\n');

function workCapacityBlock(wc: OverviewWorkCapacity | null): string {
  if (!wc) return '';
  const hl = wc.hours_limitation && wc.hours_limitation.applies === true ? wc.hours_limitation : null;
  const schedule = wc.work_resumption?.schedule ?? [];
  const limitations = wc.limitations ?? [];
  if (!hl && schedule.length === 0 && limitations.length === 0) return '';
  const out: string[] = ['<h2>Work capacity</h2>'];
  if (hl) {
    const parts: string[] = [];
    if (typeof hl.hours_per_day === 'number') parts.push(`max ${num(hl.hours_per_day)} u/dag`);
    if (typeof hl.hours_per_week === 'number') parts.push(`max ${num(hl.hours_per_week)} u/week`);
    const title = `&#9888; Medische urenbeperking${parts.length ? ` — ${parts.join(' · ')}` : ''}`;
    out.push(
      '<div class="wc-banner" style="border: 2px solid #f59e0b; background: #fffbeb; border-radius: 8px; padding: 10px 14px;">',
      `<div style="font-weight: 700; color: #92400e;">${title}</div>`,
    );
    if (hl.reason) out.push(`<div style="font-size: 13px; color: #b45309;">${escapeHtml(hl.reason)}</div>`);
    out.push('</div>');
  }
  if (schedule.length > 0) {
    const full = wc.work_resumption?.full_day_hours ?? 8;
    const limit = hl && typeof hl.hours_per_day === 'number' ? hl.hours_per_day : null;
    out.push(
      '<div class="wc-batteries" style="display: flex; flex-wrap: wrap; align-items: flex-end; gap: 12px; margin: 10px 0;">',
    );
    for (const d of schedule) {
      const tip = d.note ? ` title="${escapeHtml(d.note)}"` : '';
      const fill = clampPercent(((d.hours ?? 0) / full) * 100);
      out.push(
        `<div class="wc-battery" style="display: flex; flex-direction: column; align-items: center;"${tip}>`,
        `<div style="font-size: 12px; font-weight: 600;">${num(d.hours ?? 0)}</div>`,
        '<div style="width: 12px; height: 4px; background: #cbd5e1; border-radius: 2px 2px 0 0;"></div>',
        '<div style="position: relative; width: 32px; height: 80px; border: 2px solid #cbd5e1; border-radius: 6px; background: #f1f5f9; overflow: hidden;">',
        `<div style="position: absolute; left: 0; right: 0; bottom: 0; height: ${fill}%; background: #10b981;"></div>`,
      );
      if (limit !== null) {
        const at = clampPercent((limit / full) * 100);
        out.push(
          `<div style="position: absolute; left: 0; right: 0; bottom: ${at}%; border-top: 2px dashed #f59e0b;"></div>`,
        );
      }
      out.push(
        '</div>',
        `<div style="font-size: 12px; color: #64748b;">${escapeHtml(d.day)}${d.note ? '*' : ''}</div>`,
        '</div>',
      );
    }
    out.push('</div>');
    const reason = wc.work_resumption?.reason;
    if (reason) out.push(`<p class="muted" style="font-size: 12px;">${escapeHtml(reason)}</p>`);
  }
  if (limitations.length > 0) {
    out.push('<ul class="wc-limitations">');
    for (const l of limitations) {
      const why = l.reason
        ? `<span class="muted" style="font-style: normal;"> — waarom: ${escapeHtml(l.reason)}</span>`
        : '';
      out.push(`<li><strong>${escapeHtml(l.description)}</strong>${why}</li>`);
    }
    out.push('</ul>');
  }
  return out.join('\n');
}

export function renderPersonOverview(data: PersonOverviewData, stamp: string): string {
  const name = escapeHtml(data.patientName);
  const out: string[] = [
    '<!doctype html>',
    '<html lang="en">',
    '<head>',
    '<meta charset="utf-8">',
    `<title>Person overview — ${name}</title>`,
    `<style>\n${STYLE}\n</style>`,
    '</head>',
    '<body>',
    `<h1>${name}${data.age !== null && data.age !== undefined ? `, ${data.age}` : ''}</h1>`,
  ];
  const org = [data.employer, data.department].filter((s) => s).join(' · ');
  if (org) out.push(`<p class="sub">${escapeHtml(org)}</p>`);
  if (data.jobTitle) out.push(`<p class="sub">${escapeHtml(data.jobTitle)}</p>`);
  if (data.isPreventative) {
    out.push('<p class="status">Preventative session</p>');
  } else if (data.firstSickDayDate) {
    let s = `Sick since ${escapeHtml(data.firstSickDayDate)}`;
    if (data.daysSick !== null) s += ` · day ${data.daysSick}`;
    if (data.poortwachterWeek !== null) s += ` · Poortwachter week ${data.poortwachterWeek}`;
    out.push(`<p class="status">${s}</p>`);
  }
  if (data.patientInfo) {
    out.push('<h2>Summary</h2>', `<p style="white-space: pre-wrap;">${escapeHtml(data.patientInfo)}</p>`);
  }
  const wc = workCapacityBlock(data.workCapacity);
  if (wc) out.push(wc);
  const from = data.openQuestionsSourceDate ? ` — from ${escapeHtml(data.openQuestionsSourceDate)}` : '';
  out.push(`<h2>Open questions${from}</h2>`);
  if (data.openQuestions.length > 0) {
    out.push('<ul class="questions">');
    for (const q of data.openQuestions) out.push(`<li>${q.checked ? '☑' : '☐'} ${escapeHtml(q.text)}</li>`);
    out.push('</ul>');
  } else {
    out.push('<p class="muted">No open questions recorded in the previous session.</p>');
  }
  out.push('<h2>Recent sessions</h2>');
  if (data.recentReports.length > 0) {
    out.push('<ul class="reports">');
    for (const r of data.recentReports) out.push(`<li>${escapeHtml(r.filename.replace(/\.md$/, ''))}</li>`);
    out.push('</ul>');
  } else {
    out.push('<p class="muted">No reports yet.</p>');
  }
  if (data.caseId || data.references.length > 0) {
    out.push('<h2>Linked context</h2>', '<ul class="reports">');
    if (data.caseId) out.push(`<li>Case: ${escapeHtml(data.caseId)}</li>`);
    for (const r of data.references)
      out.push(`<li>Reference: ${escapeHtml(r.specialty)} / ${escapeHtml(r.episode)}</li>`);
    out.push('</ul>');
  }
  out.push(
    `<p class="stamp">Snapshot generated ${escapeHtml(stamp)} — Person overview, not a clinical document.</p>`,
    '</body>',
    '</html>',
  );
  return out.join('\n');
}

export function snapshotStamp(d: Date = new Date()): string {
  return `${localDateKey(d)} ${twoDigits(d.getHours())}:${twoDigits(d.getMinutes())}`;
}

export function overviewFileName(patientName: string, d: Date = new Date()): string {
  const safe = sanitizeFileName(patientName).replace(/\s+/g, '-').toLowerCase();
  return `patient-overview-${safe}-${localDateKey(d)}.html`;
}

// Asks where to save the snapshot and writes it there; a cancelled dialog does nothing. Dialog
// and write failures reach the caller.
export async function saveOverviewAsFile(data: PersonOverviewData): Promise<void> {
  const html = renderPersonOverview(data, snapshotStamp());
  const path = await dialog.save({
    defaultPath: overviewFileName(data.patientName),
    filters: [{ name: 'HTML', extensions: ['html'] }],
  });
  if (!path) return;
  await writeExportFile({ path, content: html });
}

// Prints the snapshot from an invisible frame, which is removed after printing.
export function printOverview(data: PersonOverviewData): void {
  const html = renderPersonOverview(data, snapshotStamp());
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.style.cssText = 'position: fixed; right: 0; bottom: 0; width: 0; height: 0; border: 0;';
  document.body.appendChild(frame);
  const doc = frame.contentDocument;
  const win = frame.contentWindow;
  if (!doc || !win) {
    frame.remove();
    return;
  }
  doc.open();
  doc.write(html);
  doc.close();
  win.focus();
  win.addEventListener('afterprint', () => frame.remove(), { once: true });
  setTimeout(() => win.print(), 150);
}
