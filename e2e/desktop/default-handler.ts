import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// A home whose default handler for web and mail addresses writes each
// address it is given to a file, so "open in the default browser" can be
// seen without a browser.
export function homeWithRecordingHandler(): { home: string; opened: string } {
  const home = mkdtempSync(join(tmpdir(), 'veltrano-shell-home-'));
  const opened = join(home, 'opened.txt');
  const script = join(home, 'record-open.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(home, '.local/share/applications'), { recursive: true });
  writeFileSync(
    join(home, '.local/share/applications/record-open.desktop'),
    `[Desktop Entry]\nType=Application\nName=Record open\nExec=${script} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(
    join(home, '.config/mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto'].map((scheme) => `x-scheme-handler/${scheme}=record-open.desktop\n`).join(''),
  );
  return { home, opened };
}

// The addresses handed to the default handler so far, once `count` of them
// have arrived (or what there is when the time is up).
export async function openedAddresses(file: string, count = 1, timeoutMs = 10_000): Promise<string[]> {
  const read = () => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []);
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline && read().length < count) await new Promise((r) => setTimeout(r, 100));
  return read();
}
