// The export served over HTTP on 127.0.0.1 for Chromium's app window, which
// takes no document-start script from its command line: every HTML page gets
// the start-up probe of the WebKit subjects (native/bench/next_probe.h, read
// from the header so that there is one copy) as its first script, followed by
// a read-out that polls the probe's note as the WebKit programs do and posts
// it back here. The page notes the time itself, so neither the poll nor the
// post enters the figure.
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { CONTENT_TYPES } from './content-types.mjs';

const REPORT_PATH = '/__bench/next-at';

// The probe's text and its poll interval, as the C++ programs compile them.
export function readProbe(header) {
  const text = readFileSync(header, 'utf8');
  const script = /NEXT_PROBE_SCRIPT = R"JS\(([\s\S]*?)\)JS"/.exec(text)?.[1];
  const pollMs = Number(/PROBE_POLL_MS = (\d+)/.exec(text)?.[1]);
  const linePrefix = /NEXT_PROBE_LINE_PREFIX = "([^"]*)"/.exec(text)?.[1];
  if (!script || !pollMs || !linePrefix)
    throw new Error(`${header}: probe script, poll interval or line prefix not found`);
  return { script, pollMs, linePrefix };
}

const readOut = (pollMs) => `
(() => {
  const report = () => {
    if (window.__benchNextAt === undefined) return setTimeout(report, ${pollMs});
    fetch(${JSON.stringify(REPORT_PATH)}, { method: 'POST', body: String(window.__benchNextAt), keepalive: true });
  };
  setTimeout(report, ${pollMs});
})();
`;

// The bare program's order: the path, then with ".html", then "/index.html", then the start page.
async function resolveFile(exportDir, path) {
  const trimmed = path.replace(/\/$/, '') || '/index.html';
  for (const name of [trimmed, `${trimmed}.html`, `${trimmed}/index.html`, '/index.html']) {
    const file = normalize(join(exportDir, name));
    if (!file.startsWith(exportDir)) continue;
    try {
      return { file, body: await readFile(file) };
    } catch {
      // not this one
    }
  }
  return null;
}

// Serves `exportDir`; each note posted by a page goes to `onNextAt(ms)`.
export async function serveProbedExport(exportDir, probe, onNextAt) {
  const injected = `<script>${probe.script}${readOut(probe.pollMs)}</script>`;
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    if (request.method === 'POST' && path === REPORT_PATH) {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        response.writeHead(204).end();
        onNextAt(Number(body));
      });
      return;
    }
    const found = await resolveFile(exportDir, path);
    if (!found) return response.writeHead(404).end();
    const type = CONTENT_TYPES[extname(found.file)] ?? 'application/octet-stream';
    const body = type.startsWith('text/html')
      ? Buffer.from(found.body.toString('utf8').replace('<head>', `<head>${injected}`))
      : found.body;
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}
