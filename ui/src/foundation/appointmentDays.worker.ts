// The worker that reads the calendar's appointments off the page's main thread: it is given the
// answer's bytes as they arrive, decodes them as they come, and once the last has come parses
// the whole and posts the days back a part at a time, those in view first.

import { readAppointmentDays, type AppointmentBytes, type DaysPart } from './appointmentDays';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<AppointmentBytes>) => void) | null;
  postMessage: (part: DaysPart) => void;
};

const decoder = new TextDecoder();
const pieces: string[] = [];

scope.onmessage = (e) => {
  const m = e.data;
  if ('bytes' in m) {
    pieces.push(decoder.decode(m.bytes, { stream: true }));
    return;
  }
  pieces.push(decoder.decode());
  readAppointmentDays(pieces.join(''), m.first, (part) => scope.postMessage(part));
  pieces.length = 0;
};
