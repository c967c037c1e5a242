import { AfterStart } from './AfterStart';
import { DialogHost } from './DialogHost';
import { DialogsProvider } from './dialogs/DialogsProvider';
import { MainLayout } from './MainLayout';
import { PageHeader } from './PageHeader';
import { PageProvider } from './PageProvider';

// The whole content of the page's window: the providers of the page's state and of its open
// dialogs, around the header, the sidebar and main area, and the dialog host. The dialog host
// comes after the start (see AfterStart): nothing it holds shows in the first frame, and its
// first render (every dialog, the toasts, the flows' questions) would hold the first rows up;
// the dialogs' code comes after the start anyway. What it shows is held by the providers.
export function App() {
  return (
    <DialogsProvider>
      <PageProvider>
        <div className="flex h-screen flex-col overflow-hidden bg-slate-100 text-slate-800">
          <PageHeader />
          <MainLayout />
          <AfterStart>
            <DialogHost />
          </AfterStart>
        </div>
      </PageProvider>
    </DialogsProvider>
  );
}
