// Test support for page suites: the real back end (headless host on a private home and
// vault) as the page's transport, scriptable dialogs, and fake outside services.
export { hostBinary, startHost } from './host';
export type { Host, HostEvent, StartHostOptions } from './host';
export { holdCommand } from './heldCommand';
export { hostPerFile } from './hostPerFile';
export type { HostSuite } from './hostPerFile';
export { Dialogs } from './dialogs';
export type { DialogCall, DialogCommand } from './dialogs';
export { productName, productVersion } from './shellStandIns';
export type { ShellCall } from './shellStandIns';
export { startFakeServer } from './fakeServer';
export type { FakeHandler, FakeReply, FakeServer, RecordedRequest } from './fakeServer';
export { startFakeOllama } from './fakeOllama';
export type { ChatMessage, ChatRequest, ChatScript, FakeOllama } from './fakeOllama';
export { quietConsole } from './quietConsole';
export { waitFactor, waitLimit } from './waitLimits';
