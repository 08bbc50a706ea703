// Page scripts (bodies of async functions) that bring the page to a state a
// screenshot can be judged on, and that the page itself reports: its fonts
// loaded, its images decoded, nothing marked busy, every finite transition
// and animation ended, endless ones (a loading pulse, a spinner) held still
// on their current frame, and two frames drawn since.
const SETTLE_TIMEOUT_MS = 10_000;

export const SETTLE_PAGE = `
  const deadline = performance.now() + ${SETTLE_TIMEOUT_MS};
  const until = (promise) => Promise.race([promise, new Promise((r) => setTimeout(r, Math.max(0, deadline - performance.now())))]);
  await until(document.fonts.ready);
  const loading = [...document.images].filter((image) => !image.complete && image.loading !== 'lazy');
  await until(Promise.all(loading.map((image) => new Promise((r) => { image.addEventListener('load', r); image.addEventListener('error', r); }))));
  await until(Promise.all([...document.images].filter((image) => image.complete && image.naturalWidth > 0).map((image) => image.decode().catch(() => {}))));
  while (document.querySelector('[aria-busy="true"]') && performance.now() < deadline)
    await new Promise((r) => setTimeout(r, 50));
  const endless = (animation) => animation.effect?.getComputedTiming().endTime === Infinity;
  await until(Promise.all(document.getAnimations().filter((a) => !endless(a)).map((a) => a.finished.catch(() => undefined))));
  window.__heldForScreenshot = document.getAnimations().filter((a) => endless(a) && a.playState === 'running');
  for (const animation of window.__heldForScreenshot) animation.pause();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return true;`;

// Lets the endless animations held for the screenshot run on.
export const RELEASE_PAGE = `
  for (const animation of window.__heldForScreenshot ?? []) animation.play();
  window.__heldForScreenshot = [];
  return true;`;
