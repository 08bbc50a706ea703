'use client';

import { useState, type FormEvent } from 'react';
import { PRIVACY_URL, TERMS_URL } from '../../lib/settings';
import { MainButtonIcon } from './MainButtonIcon';
import { mainButtonClass, revealClass, smallButtonClass, StepError, StepHeader, StepTitle } from './StepHeader';
import { TERMS_HTML } from './terms-html';

export interface TermsStepProps {
  onAccept: () => void;
  onBack: () => void;
  loading: boolean;
  error: string | null;
  iconSrc: string;
  appName: string;
}

const termsMarkup = TERMS_HTML.replaceAll('className=', 'class=');

// The headings' own dark colour would vanish on this dark box, so the box
// lightens them; lists and the sub-processor table get readable spacing.
const TERMS_BOX_CLASS = [
  'max-h-48 overflow-y-auto rounded-lg border border-white/20 bg-white/5 p-4 text-xs leading-relaxed text-white/70',
  '[scrollbar-width:thin] [&_h3]:mt-3 [&_h3]:mb-1 [&_h3]:text-white/90 [&_h3:first-child]:mt-0',
  '[&_ul]:list-disc [&_ul]:pl-4 [&_a]:underline [&_table]:mt-2 [&_table]:w-full [&_td]:border-t [&_td]:border-white/10',
  '[&_td]:py-1 [&_td]:pr-2 [&_td]:align-top [&_th]:pr-2 [&_th]:text-left [&_th]:font-semibold',
].join(' ');

export function TermsStep({ onAccept, onBack, loading, error, iconSrc, appName }: TermsStepProps) {
  const [revealed, setRevealed] = useState(false);
  const [agreed, setAgreed] = useState(false);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (agreed && !loading) onAccept();
  };

  return (
    <div className="flex w-full flex-col gap-6">
      <StepHeader iconSrc={iconSrc} name={appName || 'App'} />
      <StepTitle
        title="One last thing"
        text="Please review and accept our terms to create your account."
        onRevealed={() => setRevealed(true)}
      />
      <form onSubmit={submit} className={`flex flex-col gap-6 ${revealClass(revealed)}`} inert={!revealed}>
        {/* The terms' own headings are third-level: this one sits between them and the step's title. */}
        <h2 className="sr-only">Terms and data processing agreement</h2>
        <div className={TERMS_BOX_CLASS} dangerouslySetInnerHTML={{ __html: termsMarkup }} />
        <label className="flex cursor-pointer items-center gap-3 text-sm text-white/70">
          <input
            type="checkbox"
            checked={agreed}
            disabled={!revealed}
            onChange={(event) => setAgreed(event.target.checked)}
            className="peer sr-only"
          />
          <span
            aria-hidden="true"
            className={`flex h-5 w-5 shrink-0 items-center justify-center rounded border-2 transition-all duration-200 peer-focus-visible:outline-2 peer-focus-visible:outline-offset-2 peer-focus-visible:outline-blue-400 ${
              agreed ? 'border-white bg-white' : 'border-white/30 bg-transparent hover:border-white/50'
            }`}
          >
            {agreed && (
              <svg
                viewBox="0 0 24 24"
                className="h-3.5 w-3.5"
                fill="none"
                stroke="black"
                strokeWidth={3}
                strokeLinecap="round"
                strokeLinejoin="round"
              >
                <path d="M20 6L9 17L4 12" />
              </svg>
            )}
          </span>
          <span>
            I agree to the{' '}
            <a
              href={TERMS_URL}
              target="_blank"
              rel="noopener noreferrer"
              className="text-white underline hover:no-underline"
            >
              Terms of Service
            </a>{' '}
            and{' '}
            <a
              href={PRIVACY_URL}
              target="_blank"
              rel="noopener noreferrer"
              className="text-white underline hover:no-underline"
            >
              Privacy Policy
            </a>
          </span>
        </label>
        <StepError error={error} />
        <div className="flex flex-col items-start gap-3">
          <button type="submit" disabled={!agreed || loading} className={mainButtonClass}>
            <MainButtonIcon />
            {loading ? 'Creating account...' : 'Create account'}
          </button>
          <button type="button" onClick={onBack} disabled={loading} className={smallButtonClass}>
            Back
          </button>
        </div>
      </form>
    </div>
  );
}
