import { MainColumn } from './MainColumn';
import { SidebarColumn } from './SidebarColumn';

// The window's body under the header: the vault sidebar beside the main area.
export function MainLayout() {
  return (
    <div className="flex min-h-0 flex-1">
      <SidebarColumn />
      <MainColumn />
    </div>
  );
}
