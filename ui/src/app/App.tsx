import { DialogHost } from './DialogHost';
import { DialogsProvider } from './dialogs/DialogsProvider';
import { MainLayout } from './MainLayout';
import { PageHeader } from './PageHeader';
import { PageProvider } from './PageProvider';

// The whole content of the page's window: the providers of the page's state and of its open
// dialogs, around the header, the sidebar and main area, and the dialog host.
export function App() {
  return (
    <DialogsProvider>
      <PageProvider>
        <div className="flex h-screen flex-col overflow-hidden bg-slate-100 text-slate-800">
          <PageHeader />
          <MainLayout />
          <DialogHost />
        </div>
      </PageProvider>
    </DialogsProvider>
  );
}
