// Waits between attempts of a save that keeps failing: soon at first, then
// every half minute for as long as the list is held.
export const SAVE_RETRY_DELAYS_MS = [1_000, 2_000, 5_000, 10_000, 30_000];

// What a failed save reports to the user: the failure's own text.
function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return typeof failure === 'string' ? failure : '';
}

// Runs `save` until it succeeds, telling `report` the text of each failure
// and null once saved. The returned stop ends the attempts, as when a newer
// list is to be saved instead or no user is signed in any more.
export function keepSaving(save: () => Promise<void>, report: (failure: string | null) => void): () => void {
  let stopped = false;
  let failures = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const attempt = () => {
    save().then(
      () => {
        if (!stopped) report(null);
      },
      (failure: unknown) => {
        if (stopped) return;
        report(failureText(failure));
        timer = setTimeout(attempt, SAVE_RETRY_DELAYS_MS[Math.min(failures++, SAVE_RETRY_DELAYS_MS.length - 1)]);
      },
    );
  };
  attempt();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
