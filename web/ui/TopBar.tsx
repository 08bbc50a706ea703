'use client';

import { ArrowsPointingOutIcon, MinusIcon, XMarkIcon } from '@heroicons/react/24/outline';
import { currentWindow, DRAG_REGION_ATTRIBUTE } from '../lib/desktop/window';
import { cn } from './cn';
import { ScaledImage } from './ScaledImage';

export interface TopBarProps {
  appName?: string;
  iconSrc?: string;
  enableFullscreen?: boolean;
  className?: string;
  variant?: 'full' | 'minimal';
  darkMode?: boolean;
}

// Window operations fail silently: a plain browser has no shell.
function quietly(action: () => Promise<unknown>) {
  return () => {
    action().catch(() => {});
  };
}

const toggleFullscreen = async () => {
  const fullscreen = await currentWindow.isFullscreen();
  await currentWindow.setFullscreen(!fullscreen);
};

export function TopBar({
  appName = 'App',
  iconSrc = '/icon.png',
  enableFullscreen = true,
  className,
  variant = 'full',
  darkMode = false,
}: TopBarProps) {
  const full = variant === 'full';
  const button = cn(
    'flex h-10 w-10 items-center justify-center rounded-lg transition-colors',
    darkMode
      ? 'text-zinc-500 hover:bg-white/10 hover:text-zinc-300'
      : 'text-gray-400 hover:bg-black/5 hover:text-gray-600',
  );
  const closeButton = cn(
    'flex h-10 w-10 items-center justify-center rounded-lg transition-colors',
    darkMode
      ? 'text-zinc-500 hover:bg-red-500/20 hover:text-red-400'
      : 'text-gray-400 hover:bg-red-500/10 hover:text-red-500',
  );
  const dragRegion = { [DRAG_REGION_ATTRIBUTE]: '' };

  return (
    <header className={cn('flex h-14 shrink-0 items-center bg-transparent', className)}>
      {full && (
        <div className="flex items-center gap-4">
          <div className="flex h-14 w-14 items-center justify-center">
            <ScaledImage src={iconSrc} alt="App icon" size={40} className="rounded-md" />
          </div>
          <div className="flex items-center gap-2">
            <span className={cn('text-xs font-extrabold', darkMode ? 'text-zinc-100' : 'text-gray-900')}>
              {appName}
            </span>
            <span className={cn('text-xs font-light', darkMode ? 'text-zinc-400' : 'text-gray-500')}>
              a TIRVO micro app
            </span>
          </div>
        </div>
      )}
      <div className="h-full flex-1" {...dragRegion} />
      <div className="flex items-center p-2">
        <button type="button" title="Minimize" className={button} onClick={quietly(() => currentWindow.minimize())}>
          <MinusIcon className="h-4 w-4" />
        </button>
        {full && enableFullscreen && (
          <button type="button" title="Fullscreen" className={button} onClick={quietly(toggleFullscreen)}>
            <ArrowsPointingOutIcon className="h-4 w-4" />
          </button>
        )}
        <button type="button" title="Close" className={closeButton} onClick={quietly(() => currentWindow.close())}>
          <XMarkIcon className="h-4 w-4" />
        </button>
      </div>
    </header>
  );
}
