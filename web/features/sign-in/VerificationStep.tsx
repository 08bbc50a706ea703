'use client';

import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { selectOnFocus } from '../../ui/selectOnFocus';
import { allStale, applyCodeInput, CODE_LENGTH, noneStale } from './code-boxes';
import { MainButtonIcon } from './MainButtonIcon';
import { mainButtonClass, revealClass, smallButtonClass, StepError, StepHeader, StepTitle } from './StepHeader';

export interface VerificationStepProps {
  onVerify: (code: string) => void;
  onResend: () => Promise<void>;
  onBack: () => void;
  // The user changed the code (the shown error no longer applies).
  onEdit?: () => void;
  loading: boolean;
  error: string | null;
  // How many codes the service has refused in this step; each refusal
  // selects the old characters for retyping.
  refusals?: number;
  iconSrc: string;
  appName: string;
}

export function VerificationStep({
  onVerify,
  onResend,
  onBack,
  onEdit,
  loading,
  error,
  refusals = 0,
  iconSrc,
  appName,
}: VerificationStepProps) {
  const [boxes, setBoxes] = useState<string[]>(() => Array(CODE_LENGTH).fill(''));
  const [stale, setStale] = useState<boolean[]>(noneStale);
  const [revealed, setRevealed] = useState(false);
  const [resending, setResending] = useState(false);
  const inputs = useRef<(HTMLInputElement | null)[]>([]);

  useEffect(() => {
    if (revealed) inputs.current[0]?.focus();
  }, [revealed]);

  // A refused code stays in the boxes, marked old and selected from the
  // first box on, so that typing replaces it character by character.
  const refusalsSeen = useRef(refusals);
  useEffect(() => {
    if (refusals === refusalsSeen.current) return;
    refusalsSeen.current = refusals;
    setStale(allStale());
    inputs.current[0]?.focus();
    inputs.current[0]?.select();
  }, [refusals]);

  const onInput = (index: number, value: string) => {
    const result = applyCodeInput(boxes, index, value, stale);
    setBoxes(result.boxes);
    setStale(result.stale);
    onEdit?.();
    if (result.focus !== null) inputs.current[result.focus]?.focus();
    if (result.submit) onVerify(result.submit);
  };

  const onKeyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Backspace' && boxes[index] === '' && index > 0) {
      event.preventDefault();
      inputs.current[index - 1]?.focus();
    }
    // Retyping the selected character leaves the value as it was, which
    // reports no change: it is taken as typed all the same.
    const box = event.currentTarget;
    const wholeSelected = box.selectionStart === 0 && box.selectionEnd === box.value.length;
    if (event.key === box.value && wholeSelected && !loading) {
      event.preventDefault();
      onInput(index, event.key);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const code = boxes.join('');
    if (code.length === CODE_LENGTH && boxes.every((box) => box !== '')) onVerify(code);
  };

  const resend = async () => {
    setResending(true);
    try {
      await onResend();
    } finally {
      setResending(false);
    }
  };

  return (
    <div className="flex w-full flex-col gap-6">
      <StepHeader iconSrc={iconSrc} name={appName || 'App'} />
      <StepTitle title="Check your inbox" text="Enter the 6-digit code:" onRevealed={() => setRevealed(true)} />
      <form onSubmit={submit} className={`flex flex-col gap-6 ${revealClass(revealed)}`} inert={!revealed}>
        <div className="flex gap-2">
          {boxes.map((box, index) => (
            <input
              key={index}
              ref={(element) => {
                inputs.current[index] = element;
              }}
              aria-label={`Code character ${index + 1}`}
              value={box}
              maxLength={CODE_LENGTH}
              // Read-only rather than disabled while the code is checked, so
              // that the keyboard focus stays in the box it was typed into.
              disabled={!revealed}
              readOnly={loading}
              aria-busy={loading || undefined}
              autoComplete={index === 0 ? 'one-time-code' : 'off'}
              onChange={(event) => onInput(index, event.target.value)}
              onKeyDown={(event) => onKeyDown(index, event)}
              {...selectOnFocus}
              className="h-12 w-10 border-b border-white/30 bg-transparent text-center text-lg font-semibold text-white outline-none focus:border-white"
            />
          ))}
        </div>
        <StepError error={error} />
        <div className="mt-4 flex flex-col items-start gap-3">
          <button type="submit" disabled={loading || boxes.some((box) => box === '')} className={mainButtonClass}>
            <MainButtonIcon />
            {loading ? 'Verifying...' : 'Verify code'}
          </button>
          <button
            type="button"
            onClick={() => void resend()}
            disabled={resending}
            className={`${smallButtonClass} disabled:opacity-40`}
          >
            {resending ? 'Sending...' : 'Resend code'}
          </button>
          <button type="button" onClick={onBack} className={smallButtonClass}>
            Change email
          </button>
        </div>
      </form>
    </div>
  );
}
