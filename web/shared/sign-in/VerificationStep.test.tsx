import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VerificationStep } from './VerificationStep';

function renderStep() {
  const onVerify = vi.fn();
  render(
    <VerificationStep
      onVerify={onVerify}
      onResend={async () => {}}
      onBack={() => {}}
      loading={false}
      error={null}
      iconSrc="/icon-app.png"
      appName="Veltrano"
    />,
  );
  // "Enter the 6-digit code:" has seven pieces at 30 ms each.
  act(() => vi.advanceTimersByTime(300));
  const boxes = Array.from(
    { length: 6 },
    (_, i) => screen.getByLabelText(`Code character ${i + 1}`) as HTMLInputElement,
  );
  return { onVerify, boxes };
}

describe('the code step', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('focuses the first box once the text is revealed', () => {
    const { boxes } = renderStep();
    expect(document.activeElement).toBe(boxes[0]);
  });

  it('a paste fills the boxes and focuses the last without submitting', () => {
    const { onVerify, boxes } = renderStep();
    fireEvent.change(boxes[0], { target: { value: '482915' } });
    expect(boxes.map((box) => box.value)).toEqual(['4', '8', '2', '9', '1', '5']);
    expect(document.activeElement).toBe(boxes[5]);
    expect(onVerify).not.toHaveBeenCalled();
  });

  it('typing six characters one by one submits on the sixth', () => {
    const { onVerify, boxes } = renderStep();
    '48291'.split('').forEach((character, i) => fireEvent.change(boxes[i], { target: { value: character } }));
    expect(onVerify).not.toHaveBeenCalled();
    fireEvent.change(boxes[5], { target: { value: '5' } });
    expect(onVerify).toHaveBeenCalledWith('482915');
  });

  it('Backspace in an empty box moves back and keeps the character there', () => {
    const { boxes } = renderStep();
    fireEvent.change(boxes[0], { target: { value: '4' } });
    fireEvent.keyDown(boxes[1], { key: 'Backspace' });
    expect(document.activeElement).toBe(boxes[0]);
    expect(boxes[0].value).toBe('4');
  });
});
