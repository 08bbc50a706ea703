// Chromium's app window as the benchmarks start it: Debian's chromium, one
// window showing `url` with no browser frame around it, a profile of its own.
// The switches are those the end-to-end suites give it to keep it off the
// network, and no GPU switch but one: under Xvfb the only GL is Mesa's
// software renderer (llvmpipe), which WebKit uses and Chromium's GPU
// blocklist refuses, leaving it without WebGL (the globe would not draw).
// With the blocklist lifted Chromium draws through ANGLE on that same Mesa
// driver, as on a desktop it would use the desktop's GPU. --no-sandbox
// because the benchmarks may run as root, where Chromium refuses to start
// with its sandbox.
export const CHROMIUM = '/usr/bin/chromium';

export function chromiumAppArgs({ url, profile, width, height }) {
  return [
    `--app=${url}`,
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
    '--window-position=0,0',
    '--ignore-gpu-blocklist',
    '--no-sandbox',
    '--disable-quic',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ];
}
