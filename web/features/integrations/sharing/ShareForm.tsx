'use client';

import type { FormEvent, RefObject } from 'react';
import { cn } from '../../../ui/cn';
import { Field } from '../../../ui/Field';
import { SHARE_SCOPES, scopeLabel } from './scopes';

export interface ShareFormProps {
  email: string;
  onEmailChange: (email: string) => void;
  selectedScopes: string[];
  lockedScopes: string[];
  onToggleScope: (scope: string) => void;
  initialScopes: string[];
  showScopeSelector: boolean;
  busy: boolean;
  error: string | null;
  onSubmit: () => void;
  lightMode: boolean;
  emailField?: RefObject<HTMLInputElement | null>;
}

export function ShareForm({
  email,
  onEmailChange,
  selectedScopes,
  lockedScopes,
  onToggleScope,
  initialScopes,
  showScopeSelector,
  busy,
  error,
  onSubmit,
  lightMode,
  emailField,
}: ShareFormProps) {
  const chip = 'rounded-full border px-3 py-1 text-xs font-medium';
  const filled = 'border-blue-600 bg-blue-600 text-white';
  const open = lightMode
    ? 'border-transparent bg-gray-100 text-gray-700 hover:border-blue-200 hover:bg-blue-50 hover:text-blue-700'
    : 'border-transparent bg-zinc-600 text-zinc-300 hover:border-blue-400/30 hover:bg-blue-500/10 hover:text-blue-300';

  // Enter in the address field shares, as the button does.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy) onSubmit();
  };

  return (
    <form onSubmit={submit} noValidate className="flex flex-col gap-3">
      <Field
        ref={emailField}
        type="email"
        value={email}
        onChange={(event) => onEmailChange(event.target.value)}
        placeholder="colleague@example.com"
        aria-label="Email address to share with"
        className={lightMode ? 'text-gray-700 placeholder:text-gray-400' : 'text-zinc-100 placeholder:text-zinc-500'}
      />
      {showScopeSelector ? (
        <div className="flex flex-wrap gap-1">
          {SHARE_SCOPES.map(({ value, label }) => {
            const locked = lockedScopes.includes(value);
            const selected = locked || selectedScopes.includes(value);
            return (
              <button
                key={value}
                type="button"
                aria-pressed={selected}
                disabled={locked}
                onClick={() => onToggleScope(value)}
                className={cn(chip, selected ? filled : open, locked && 'cursor-not-allowed opacity-60')}
              >
                {label}
              </button>
            );
          })}
        </div>
      ) : (
        <div className="flex flex-col gap-1">
          <span className={cn('text-xs', lightMode ? 'text-gray-500' : 'text-zinc-400')}>Enables access to</span>
          <div className="flex flex-wrap gap-1">
            {initialScopes.map((scope) => (
              <span
                key={scope}
                className={cn(
                  chip,
                  'border-transparent',
                  lightMode ? 'bg-gray-100 text-gray-700' : 'bg-zinc-700 text-zinc-300',
                )}
              >
                {scopeLabel(scope)}
              </span>
            ))}
          </div>
        </div>
      )}
      <button
        type="submit"
        disabled={busy || !email || selectedScopes.length === 0}
        className={cn(
          'my-4 w-full rounded-lg px-4 py-2 text-xs font-bold disabled:opacity-50',
          lightMode ? 'bg-gray-900 text-white hover:bg-gray-800' : 'bg-white text-gray-900 hover:bg-gray-100',
        )}
      >
        {busy ? 'Sharing...' : 'Share access'}
      </button>
      {error && <p className={cn('text-xs', lightMode ? 'text-red-700' : 'text-red-400')}>{error}</p>}
    </form>
  );
}
