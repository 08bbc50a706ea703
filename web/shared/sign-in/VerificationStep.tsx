'use client';

import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { applyCodeInput, CODE_LENGTH } from './code-boxes';
import { MainButtonIcon } from './MainButtonIcon';
import { mainButtonClass, revealClass, smallButtonClass, StepError, StepHeader, StepTitle } from './StepHeader';

export interface VerificationStepProps {
  onVerify: (code: string) => void;
  onResend: () => Promise<void>;
  onBack: () => void;
  loading: boolean;
  error: string | null;
  iconSrc: string;
  appName: string;
}

export function VerificationStep({
  onVerify,
  onResend,
  onBack,
  loading,
  error,
  iconSrc,
  appName,
}: VerificationStepProps) {
  const [boxes, setBoxes] = useState<string[]>(() => Array(CODE_LENGTH).fill(''));
  const [revealed, setRevealed] = useState(false);
  const [resending, setResending] = useState(false);
  const inputs = useRef<(HTMLInputElement | null)[]>([]);
  const disabled = loading || !revealed;

  useEffect(() => {
    if (revealed && !disabled) inputs.current[0]?.focus();
    // only when the boxes first become usable
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [revealed]);

  const onInput = (index: number, value: string) => {
    const result = applyCodeInput(boxes, index, value);
    setBoxes(result.boxes);
    if (result.focus !== null) inputs.current[result.focus]?.focus();
    if (result.submit) onVerify(result.submit);
  };

  const onKeyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Backspace' && boxes[index] === '' && index > 0) {
      event.preventDefault();
      inputs.current[index - 1]?.focus();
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
              disabled={disabled}
              autoComplete={index === 0 ? 'one-time-code' : 'off'}
              onChange={(event) => onInput(index, event.target.value)}
              onKeyDown={(event) => onKeyDown(index, event)}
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
