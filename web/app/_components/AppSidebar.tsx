'use client';

import {
  ChartBarSquareIcon,
  ChevronLeftIcon,
  ChevronRightIcon,
  CloudIcon,
  UserCircleIcon,
} from '@heroicons/react/24/outline';
import Link from 'next/link';
import { usePathname } from 'next/navigation';
import { cn } from '@/ui/cn';
import { useSidebar } from './SidebarProvider';

export const NAV_ITEMS = [
  { label: 'Dashboard', path: '/dashboard', icon: ChartBarSquareIcon },
  { label: 'Integrations', path: '/integrations', icon: CloudIcon },
  { label: 'Settings', path: '/settings', icon: UserCircleIcon },
] as const;

// The current path less a trailing "/" must equal the link's path.
export function isActivePath(pathname: string, path: string): boolean {
  const current = pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
  return current === path;
}

export function AppSidebar() {
  const { isExpanded, toggle } = useSidebar();
  const pathname = usePathname() ?? '/';

  return (
    <aside
      className={cn('flex shrink-0 flex-col bg-transparent transition-all duration-200', isExpanded ? 'w-44' : 'w-14')}
    >
      <nav aria-label="Main" className={cn('flex flex-1 flex-col py-4', isExpanded ? 'px-2' : 'items-center')}>
        {NAV_ITEMS.map(({ label, path, icon: Icon }) => {
          const active = isActivePath(pathname, path);
          return (
            <Link
              key={path}
              href={path}
              title={isExpanded ? undefined : label}
              aria-label={label}
              aria-current={active ? 'page' : undefined}
              className={cn(
                'mb-2 flex h-10 items-center gap-3 rounded-lg transition-all duration-150',
                isExpanded ? 'px-3' : 'w-10 justify-center',
                active
                  ? 'bg-white/10 text-zinc-100 shadow-sm backdrop-blur-sm'
                  : 'text-zinc-400 hover:bg-white/5 hover:text-zinc-300',
              )}
            >
              <Icon className="h-5 w-5 shrink-0" />
              {isExpanded && <span className="truncate text-xs font-medium">{label}</span>}
            </Link>
          );
        })}
      </nav>
      <div className={cn('py-4', isExpanded ? 'px-2' : 'flex justify-center')}>
        <button
          type="button"
          onClick={toggle}
          // Collapsed, the button shows only a chevron.
          aria-label={isExpanded ? undefined : 'Expand sidebar'}
          aria-expanded={isExpanded}
          className={cn(
            'flex h-10 items-center rounded-lg text-zinc-400 transition-all duration-150 hover:bg-white/5 hover:text-zinc-300',
            isExpanded ? 'w-full justify-end gap-2 px-3' : 'w-10 justify-center',
          )}
        >
          {isExpanded ? (
            <>
              <span className="text-xs">Collapse</span>
              <ChevronLeftIcon className="h-4 w-4" />
            </>
          ) : (
            <ChevronRightIcon className="h-4 w-4" />
          )}
        </button>
      </div>
    </aside>
  );
}
