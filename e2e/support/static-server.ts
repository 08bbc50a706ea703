import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { CONTENT_TYPES } from '../../scripts/bench/content-types.mjs';
import { REPO_ROOT } from './paths';

const OUT_DIR = resolve(REPO_ROOT, 'out');

// Serves the built export (or another one) the way a static host does: a
// folder answers with its index.html, payloads as plain text, unknown paths
// with the 404 page.
export async function serveExport(port = 0, exportDir = OUT_DIR): Promise<{ url: string; close: () => Promise<void> }> {
  const root = resolve(exportDir);
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    let file = normalize(join(root, path));
    if (!file.startsWith(root)) file = join(root, '404.html');
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    const status = existsSync(file) ? 200 : 404;
    if (status === 404) file = join(root, '404.html');
    response.writeHead(status, { 'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((r) => server.listen(port, '127.0.0.1', r));
  const address = server.address();
  const actualPort = typeof address === 'object' && address ? address.port : port;
  return { url: `http://127.0.0.1:${actualPort}`, close: () => new Promise((r) => server.close(() => r())) };
}
