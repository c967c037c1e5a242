// The worker that reads the calendar's appointments off the page's main thread (see
// answerBytes.ts): it posts the days back a part at a time, those in view first.

import { serveAnswerBytes } from './answerBytes';
import { readAppointmentDays, type DayRange } from './appointmentDays';

serveAnswerBytes((text, end: { first: DayRange }, send) => readAppointmentDays(text, end.first, send));
