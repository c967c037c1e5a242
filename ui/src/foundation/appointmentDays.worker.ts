// The worker that reads the calendar's appointments off the page's main thread (see
// answerBytes.ts): it posts the days back a part at a time, those in view (if named) first.

import { serveAnswerBytes } from './answerBytes';
import { readAppointmentDays, type AppointmentsEnd } from './appointmentDays';

serveAnswerBytes((text, end: AppointmentsEnd, send) => readAppointmentDays(text, end.first, send));
