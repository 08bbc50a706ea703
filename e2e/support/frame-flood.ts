import type { DesktopApp } from './desktop-app';

// Floods an outside frame sends through the bridge the moment it loads: the
// message is made once and posted again and again without waiting, so what
// is measured is the bridge's work, not the frame's own. Each stays within
// the single message's limits.
export const FLOODS = {
  // 600 messages of 65,000 values.
  values: { count: 600, args: '{ list: new Array(64990).fill(1) }' },
  // 1,000 messages of 4 MiB.
  bytes: { count: 1000, args: "{ text: 'x'.repeat((4 << 20) - 1000) }" },
  // The peer: one small message.
  quiet: { count: 1, args: '{}' },
} as const;
export type FloodKind = keyof typeof FLOODS;

export function floodPage(kind: FloodKind): string {
  const { count, args } = FLOODS[kind];
  return `<html><body><script>
  const bridge = window.webkit.messageHandlers.veltrano;
  const message = { cmd: 'is_desktop', args: ${args} };
  const answers = [];
  for (let i = 0; i < ${count}; i++) answers.push(bridge.postMessage(message));
  Promise.all(answers).then((results) => parent.postMessage({ kind: 'flood', answered: results.length,
    ok: results.filter((r) => r.ok).length, errors: [...new Set(results.filter((r) => !r.ok).map((r) => r.error))] }, '*'));
</script></body></html>`;
}

export interface FrameOutcome<Report> {
  // What the frame posted to the page once every answer it waited for had come.
  report: Report;
  // The longest wait of the page's own 10 ms timer meanwhile.
  pageGapMs: number;
  // The longest round trip of a script the window runs in the page meanwhile
  // (the window's main loop, then the page's).
  scriptAnswerMs: number;
}

export type FloodReport = { answered: number; ok: number; errors: string[] };

// Adds a frame of `url` to the page and measures, until the frame posts the
// page its report (a message whose `kind` is `reportKind`), how long the
// page and the window keep a page script waiting.
export async function measureFrame<Report = FloodReport>(
  app: DesktopApp,
  url: string,
  reportKind = 'flood',
): Promise<FrameOutcome<Report>> {
  let waiting = true;
  let scriptAnswerMs = 0;
  const asking = (async () => {
    while (waiting) {
      const asked = Date.now();
      await app.run('return 1');
      scriptAnswerMs = Math.max(scriptAnswerMs, Date.now() - asked);
      await new Promise((r) => setTimeout(r, 25));
    }
  })();
  const { report, pageGapMs } = await app.run<Omit<FrameOutcome<Report>, 'scriptAnswerMs'>>(`
    let report;
    const take = (event) => { if (event.data?.kind === ${JSON.stringify(reportKind)}) report = event.data; };
    window.addEventListener('message', take);
    const frame = document.createElement('iframe');
    frame.src = ${JSON.stringify(url)};
    document.body.appendChild(frame);
    let pageGapMs = 0;
    let last = performance.now();
    const deadline = last + 180000;
    while (!report && last < deadline) {
      await new Promise((r) => setTimeout(r, 10));
      const now = performance.now();
      pageGapMs = Math.max(pageGapMs, now - last);
      last = now;
    }
    frame.remove();
    window.removeEventListener('message', take);
    return { report, pageGapMs };`);
  waiting = false;
  await asking;
  return { report, pageGapMs, scriptAnswerMs };
}
