'use client';

import { XMarkIcon } from '@heroicons/react/24/outline';
import { useEffect, useRef } from 'react';
import { cn } from '../../../ui/cn';
import type { ShareEntry } from './shareTypes';

export interface ShareListProps {
  entries: ShareEntry[];
  appName: string;
  onRevoke: (entry: ShareEntry) => void;
  lightMode: boolean;
  // An address whose line takes the keyboard focus once it is listed (the
  // share just made), and what to call when it has.
  focusEmail?: string | null;
  onFocused?: () => void;
}

export function ShareList({ entries, appName, onRevoke, lightMode, focusEmail, onFocused }: ShareListProps) {
  const badge = 'rounded-full px-2 py-0.5 text-xs font-medium';
  const lines = useRef(new Map<string, HTMLLIElement>());

  useEffect(() => {
    if (!focusEmail) return;
    // The service may keep a registered user's address in other capitals.
    const wanted = focusEmail.toLowerCase();
    const entry = entries.find((candidate) => candidate.shared_with_email.toLowerCase() === wanted);
    const line = entry && lines.current.get(`${entry.type}-${entry.id}`);
    if (!line) return;
    line.focus();
    onFocused?.();
  }, [focusEmail, entries, onFocused]);

  return (
    <div className="mt-4 flex flex-col gap-2">
      <h4 className={cn('text-sm font-medium', lightMode ? 'text-gray-900' : 'text-white')}>
        {`Shared with (in ${appName})`}
      </h4>
      <ul className="flex flex-col gap-2">
        {entries.map((entry) => (
          <li
            key={`${entry.type}-${entry.id}`}
            ref={(line) => {
              const key = `${entry.type}-${entry.id}`;
              if (line) lines.current.set(key, line);
              else lines.current.delete(key);
            }}
            tabIndex={-1}
            className={cn(
              'flex items-start justify-between gap-3 rounded-lg border p-3',
              lightMode ? 'border-gray-200 bg-white' : 'border-white/5 bg-zinc-700/50',
            )}
          >
            <div className="flex min-w-0 flex-col gap-1.5">
              <div className="flex flex-wrap items-center gap-2">
                <span className={cn('truncate text-sm font-medium', lightMode ? 'text-gray-900' : 'text-white')}>
                  {entry.shared_with_email}
                </span>
                {entry.status === 'active' ? (
                  <span
                    className={cn(badge, lightMode ? 'bg-green-100 text-green-700' : 'bg-green-500/20 text-green-400')}
                  >
                    Active
                  </span>
                ) : (
                  <span
                    className={cn(
                      badge,
                      lightMode ? 'bg-yellow-100 text-yellow-700' : 'bg-yellow-500/20 text-yellow-400',
                    )}
                  >
                    Pending
                  </span>
                )}
              </div>
              {entry.scopes.length > 0 && (
                <div className="flex flex-wrap gap-1">
                  {entry.scopes.map((scope) => (
                    <span
                      key={scope}
                      className={cn(
                        'rounded px-2 py-0.5 text-xs',
                        lightMode ? 'bg-gray-100 text-gray-700' : 'bg-zinc-600 text-zinc-300',
                      )}
                    >
                      {scope}
                    </span>
                  ))}
                </div>
              )}
              {entry.expires_at && (
                <span className={cn('text-xs', lightMode ? 'text-gray-500' : 'text-zinc-400')}>
                  {`Expires: ${new Date(entry.expires_at).toLocaleDateString()}`}
                </span>
              )}
            </div>
            <button
              type="button"
              title="Revoke access"
              onClick={() => onRevoke(entry)}
              className={cn(
                'rounded-lg p-2',
                lightMode ? 'text-gray-600 hover:bg-gray-100' : 'text-white hover:bg-zinc-600',
              )}
            >
              <XMarkIcon className="h-4 w-4" />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
