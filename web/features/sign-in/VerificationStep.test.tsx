import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VerificationStep } from './VerificationStep';

function renderStep() {
  const onVerify = vi.fn();
  const onEdit = vi.fn();
  const step = (props: { loading?: boolean; error?: string | null; refusals?: number }) => (
    <VerificationStep
      onVerify={onVerify}
      onResend={async () => {}}
      onBack={() => {}}
      onEdit={onEdit}
      loading={props.loading ?? false}
      error={props.error ?? null}
      refusals={props.refusals ?? 0}
      iconSrc="/icon-app.png"
      appName="Veltrano"
    />
  );
  const view = render(step({}));
  // "Enter the 6-digit code:" has seven pieces at 30 ms each.
  act(() => vi.advanceTimersByTime(300));
  const boxes = Array.from(
    { length: 6 },
    (_, i) => screen.getByLabelText(`Code character ${i + 1}`) as HTMLInputElement,
  );
  return { onVerify, onEdit, boxes, rerender: (props: Parameters<typeof step>[0]) => view.rerender(step(props)) };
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

  it('keeps the focus in the code while it is checked, and after a refusal selects the old code for retyping', async () => {
    const { onVerify, onEdit, boxes, rerender } = renderStep();
    '48291'.split('').forEach((character, i) => fireEvent.change(boxes[i], { target: { value: character } }));
    fireEvent.change(boxes[5], { target: { value: '5' } });
    rerender({ loading: true });
    expect(document.activeElement).toBe(boxes[5]);

    rerender({ error: 'That code is wrong', refusals: 1 });
    expect(document.activeElement).toBe(boxes[0]);
    expect([boxes[0].selectionStart, boxes[0].selectionEnd]).toEqual([0, 1]);
    expect(screen.getByRole('alert')).toHaveTextContent('That code is wrong');
    onVerify.mockClear();
    onEdit.mockClear();

    // One corrected character does not send the five old ones with it; a
    // character retyped as it was counts as new, and moves on.
    vi.useRealTimers();
    const user = userEvent.setup();
    await user.keyboard('7');
    expect(onEdit).toHaveBeenCalled();
    expect(document.activeElement).toBe(boxes[1]);
    expect(onVerify).not.toHaveBeenCalled();
    await user.keyboard('8234');
    expect(boxes.map((box) => box.value).join('')).toBe('782345');
    expect(onVerify).not.toHaveBeenCalled();
    await user.keyboard('9');
    expect(onVerify).toHaveBeenCalledWith('782349');
  });

  it('Backspace in an empty box moves back and keeps the character there', () => {
    const { boxes } = renderStep();
    fireEvent.change(boxes[0], { target: { value: '4' } });
    fireEvent.keyDown(boxes[1], { key: 'Backspace' });
    expect(document.activeElement).toBe(boxes[0]);
    expect(boxes[0].value).toBe('4');
  });
});
