// Runs `task` once the page's thread has had nothing to do for a while: two
// timers in a row that fire on time. Work that can wait (a texture's upload)
// then does not hold up what the user is waiting for. WebKitGTK has no
// requestIdleCallback. Answers a function that cancels it.
export function whenIdle(task: () => void, intervalMs = 50, toleranceMs = 10): () => void {
  let onTime = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = () => {
    const due = performance.now() + intervalMs;
    timer = setTimeout(() => {
      onTime = performance.now() - due <= toleranceMs ? onTime + 1 : 0;
      if (onTime >= 2) task();
      else arm();
    }, intervalMs);
  };
  arm();
  return () => clearTimeout(timer);
}
