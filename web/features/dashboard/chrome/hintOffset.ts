export type HintTarget = 'date' | 'status' | 'remove';

export const HINT_TEXTS: Record<HintTarget, string> = {
  date: 'date range',
  status: 'deal status',
  remove: 'remove',
};

// Left offset of the hover hint within the button cluster: under the date
// button it starts at the button, under the status button it is centred, under
// the remove button it ends at the button; it never leaves the cluster.
export function hintOffset(
  target: HintTarget,
  button: { left: number; width: number },
  labelWidth: number,
  clusterWidth: number,
): number {
  const wanted =
    target === 'date'
      ? button.left
      : target === 'status'
        ? button.left + button.width / 2 - labelWidth / 2
        : button.left + button.width - labelWidth;
  return Math.max(0, Math.min(wanted, clusterWidth - labelWidth));
}
