'use client';

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useAppConfig } from '../../lib/app-config/AppConfigProvider';
import kevraLogo from './icon-kevra.png';
import { MainButtonIcon } from './MainButtonIcon';
import { mainButtonClass, revealClass, StepError, StepHeader } from './StepHeader';
import { Typewriter } from './Typewriter';

// Imported so that the export serves it under /_next/static/media/.
export const KEVRA_LOGO_SRC = kevraLogo.src;

export interface EmailStepProps {
  onSubmit: (email: string) => void;
  // The user changed the address (the shown error no longer applies).
  onEdit?: () => void;
  loading: boolean;
  error: string | null;
  iconSrc: string;
}

export function EmailStep({ onSubmit, onEdit, loading, error, iconSrc }: EmailStepProps) {
  const { appConfig, loading: configLoading } = useAppConfig();
  const [email, setEmail] = useState('');
  const [revealed, setRevealed] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const name = appConfig?.name || 'App';
  const fieldDisabled = loading || !revealed;

  useEffect(() => {
    if (revealed && !fieldDisabled) field.current?.focus();
  }, [revealed, fieldDisabled]);

  if (configLoading) return null;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (email) onSubmit(email);
  };

  return (
    <div className="flex w-full flex-col gap-6">
      {/* The step shows no title of its own; screen readers still get one. */}
      <h1 className="sr-only">Sign in</h1>
      <StepHeader iconSrc={iconSrc} name={name} />
      <Typewriter
        text={`${appConfig?.description || 'Sign in to continue.'}\n\nWhat's your email?`}
        onComplete={() => setRevealed(true)}
        className="text-sm leading-relaxed text-white/70"
      />
      <form onSubmit={submit} className={`flex flex-col gap-3 ${revealClass(revealed)}`} inert={!revealed}>
        <input
          ref={field}
          type="email"
          required
          value={email}
          onChange={(event) => {
            setEmail(event.target.value);
            onEdit?.();
          }}
          placeholder="you@example.com"
          aria-label="Email address"
          disabled={fieldDisabled}
          className="w-full border-b border-white/30 bg-transparent py-3 text-sm text-white outline-none placeholder:text-white/40 focus:border-white"
        />
        <StepError error={error} />
        <div className="mt-2">
          <button type="submit" disabled={loading || !email} className={mainButtonClass}>
            <MainButtonIcon />
            {loading ? 'Sending code...' : 'Continue'}
          </button>
        </div>
      </form>
      <div className="my-8 flex items-center gap-2">
        <img src={KEVRA_LOGO_SRC} alt="KEVRA" className="h-10 w-10" />
        <p className="text-xs text-gray-400">
          {name} requires an API key from
          <br />
          KEVRA to continue.
        </p>
      </div>
    </div>
  );
}
