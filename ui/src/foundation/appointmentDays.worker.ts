// The worker that reads the calendar's appointments off the page's main thread: it is given the
// bytes of the back end's answer and the days in view, and posts the days back a part at a time.

import { readAppointmentDays, type DayRange, type DaysPart } from './appointmentDays';

interface Ask {
  bytes: ArrayBuffer;
  first: DayRange;
}

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<Ask>) => void) | null;
  postMessage: (part: DaysPart) => void;
};

scope.onmessage = (e) => {
  readAppointmentDays(e.data.bytes, e.data.first, (part) => scope.postMessage(part));
};
