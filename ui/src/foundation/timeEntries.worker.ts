// The worker that reads the time log off the page's main thread (see answerBytes.ts): it posts
// the entries back a part at a time.

import { readListParts, serveAnswerBytes, type ListPart } from './answerBytes';

serveAnswerBytes<object, ListPart>((text, _end, send) => readListParts(text, 'time entries', send));
