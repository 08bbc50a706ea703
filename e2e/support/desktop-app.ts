import { spawn, execFileSync, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, renameSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { ARTIFACTS_DIR, WINDOW_HARNESS } from './paths';
import { differingPixels } from './screen-pixels';
import { RELEASE_PAGE, SETTLE_PAGE } from './settled';

type Reply = { id: number; ok: boolean; value?: unknown; error?: string };

// A sanitizer build's and GLib's debugging settings reach the program.
// How long the screen may keep changing after the page has settled.
const SCREEN_SETTLE_TIMEOUT_MS = 5_000;
// A text caret blinks for as long as a field has the focus: that much change is no change.
const CARET_PIXELS = 100;

const DEBUG_SETTINGS = ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS', 'G_DEBUG', 'G_SLICE'];

export interface DesktopAppOptions {
  env?: Record<string, string>;
  home?: string; // reuse a home to test what survives a restart
  executable?: string; // an installed copy of the harness, for updates
}

// The desktop application under Xvfb, driven through the window harness:
// the product's own start-up with a script channel on stdin/stdout.
export class DesktopApp {
  private nextId = 1;
  private pending = new Map<number, (reply: Reply) => void>();
  private starts = 0;
  private endedWith: string | null = null;
  readonly stderr: string[] = [];

  private constructor(
    private readonly child: ChildProcessWithoutNullStreams,
    readonly home: string,
    readonly display: string,
    private readonly ownsHome: boolean,
  ) {}

  static async start(options: DesktopAppOptions = {}): Promise<DesktopApp> {
    const display = process.env.VELTRANO_TEST_DISPLAY;
    if (!display) throw new Error('no test display: run through the e2e vitest config');
    const home = options.home ?? mkdtempSync(join(tmpdir(), 'veltrano-home-'));
    const env: Record<string, string> = {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      HOME: home,
      DISPLAY: display,
      LANG: 'C.UTF-8',
      ...Object.fromEntries(DEBUG_SETTINGS.flatMap((name) => (process.env[name] ? [[name, process.env[name]]] : []))),
      ...options.env,
    };
    const child = spawn(options.executable ?? WINDOW_HARNESS, [], { env, cwd: home });
    const app = new DesktopApp(child, home, display, options.home === undefined);
    child.stderr.on('data', (chunk: Buffer) => app.stderr.push(chunk.toString()));
    const lines = createInterface({ input: child.stdout });
    const ready = new Promise<void>((resolveReady, reject) => {
      child.on('exit', (code, signal) => {
        const ended = `the application ended (${signal ?? code}): ${app.stderr.join('').slice(-2_000)}`;
        app.endedWith = ended;
        // Scripts sent to it will never be answered.
        app.abandonPending(ended);
        reject(new Error(ended));
      });
      lines.on('line', (line) => {
        const message = JSON.parse(line);
        if (message.ready) {
          // A restart replaces the process image in place: the same pid and
          // pipes, a new page. Scripts sent to the old page get no answer.
          if (app.starts++ > 0) app.abandonPending('the application restarted');
          return resolveReady();
        }
        app.pending.get(message.id)?.(message);
        app.pending.delete(message.id);
      });
    });
    await ready;
    return app;
  }

  // Runs `body` as an async function in the page and returns its result.
  async run<T = unknown>(body: string): Promise<T> {
    if (this.endedWith) throw new Error(this.endedWith);
    const id = this.nextId++;
    const reply = await new Promise<Reply>((resolveReply) => {
      this.pending.set(id, resolveReply);
      this.child.stdin.write(JSON.stringify({ id, script: body }) + '\n');
    });
    if (!reply.ok) throw new Error(reply.error);
    return reply.value as T;
  }

  // How the program ended: its exit status or the signal that ended it;
  // null while it runs.
  get ending(): { code: number | null; signal: NodeJS.Signals | null } | null {
    const { exitCode: code, signalCode: signal } = this.child;
    return code === null && signal === null ? null : { code, signal };
  }

  // The program's process, the same across restarts (they replace its image);
  // its web and network processes are its children.
  get pid(): number {
    return this.child.pid!;
  }

  // Resolves once the program has started `count` times (restarts included).
  // The restart flushes every stdio stream before it replaces the program,
  // and the harness's reader holds stdin's lock while it waits for a line:
  // empty lines, which the harness skips, let the restart through.
  async waitForStarts(count: number, timeoutMs = 60_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (this.starts < count) {
      if (Date.now() > deadline) throw new Error(`the application started ${this.starts} times, not ${count}`);
      this.child.stdin.write('\n');
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  private abandonPending(error: string): void {
    for (const [id, answer] of this.pending) answer({ id, ok: false, error });
    this.pending.clear();
  }

  // Polls `body` until it returns a truthy value.
  async waitFor<T = unknown>(body: string, timeoutMs = 20_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    let lastError: unknown;
    while (Date.now() < deadline) {
      try {
        const value = await this.run<T>(body);
        if (value) return value;
      } catch (error) {
        lastError = error; // the page may still be loading
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    const state = await this.describeState();
    throw new Error(`timed out waiting for: ${body} (${String(lastError ?? 'falsy result')})\n${state}`);
  }

  // What the window and its page were like when a wait ran out: a failure on
  // a machine nobody can look at says why with this.
  async describeState(): Promise<string> {
    const lines: string[] = [];
    const page = this.run<string>(`
      const cells = document.querySelector('div.grid.grid-cols-2')?.children ?? [];
      return JSON.stringify({ path: location.pathname, visibility: document.visibilityState, focus: document.hasFocus(),
        size: innerWidth + 'x' + innerHeight, lenses: [...cells].map((c) => c.dataset.lensState ?? '?'),
        alerts: [...document.querySelectorAll('[role=alert]')].map((a) => a.textContent.slice(0, 120)) });`);
    const noAnswer = new Promise<string>((r) => setTimeout(() => r('no answer within 2 s'), 2_000));
    lines.push(`page: ${await Promise.race([page, noAnswer]).catch((error: unknown) => String(error))}`);
    try {
      const ours = this.windowIds();
      const id = ours[0];
      const geometry = id ? this.windowGeometry() : null;
      const state = id ? this.x11('xprop', ['-id', id, '_NET_WM_STATE']).trim() : 'no visible window';
      lines.push(`window: ${JSON.stringify(geometry)} ${state}`);
      // With no window manager, or none focused, xdotool cannot say.
      const focused = (() => {
        try {
          return this.xdotool(['getwindowfocus']).trim();
        } catch {
          return 'none';
        }
      })();
      lines.push(
        `focused window: ${focused} (ours: ${ours.join(', ')}; all of this process's: ${this.visibleWindows().join(', ')})`,
      );
      // Every managed window, bottom to top, with its process: one above ours hides it.
      const stacking = this.x11('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK', '_NET_CLIENT_LIST_STACKING']);
      const [check, list = ''] = stacking.split('\n');
      const clients = list.match(/0x[0-9a-f]+/g) ?? [];
      const describe = (client: string) => {
        const props = this.x11('xprop', ['-id', client, '_NET_WM_PID', 'WM_NAME', '_NET_WM_STATE']);
        return `${client} ${props.replace(/\s+/g, ' ').trim()}`;
      };
      lines.push(`window manager: ${check}; windows: ${clients.map(describe).join(' | ')}`);
    } catch (error) {
      lines.push(`window: ${String(error)}`);
    }
    try {
      const file = join(ARTIFACTS_DIR, `desktop-timed-out-${Date.now()}.png`);
      this.grabScreen(file);
      lines.push(`screen: ${file}`);
    } catch (error) {
      lines.push(`screen: ${String(error)}`);
    }
    const load = loadavg().map((average) => average.toFixed(1));
    lines.push(`machine: load ${load.join(' ')} on ${cpus().length} processors`);
    lines.push(`standard error (end): ${this.stderr.join('').slice(-1_500)}`);
    return lines.join('\n');
  }

  // Waits for the page to report itself settled, then grabs the screen until
  // two grabs in a row agree: the window paints a composited layer (a
  // scrolling area) on its own time, after the page has drawn its frame.
  async screenshot(name: string): Promise<string> {
    await this.run(SETTLE_PAGE);
    const file = join(ARTIFACTS_DIR, `desktop-${name}.png`);
    const previous = join(ARTIFACTS_DIR, `desktop-${name}.previous.png`);
    try {
      this.grabScreen(file);
      const deadline = Date.now() + SCREEN_SETTLE_TIMEOUT_MS;
      do {
        renameSync(file, previous);
        this.grabScreen(file);
      } while (differingPixels(previous, file) > CARET_PIXELS && Date.now() < deadline);
    } finally {
      rmSync(previous, { force: true });
      // A page that has gone meanwhile (the application restarting) holds nothing.
      await this.run(RELEASE_PAGE).catch(() => undefined);
    }
    return file;
  }

  private grabScreen(file: string): void {
    execFileSync('/usr/bin/import', ['-display', this.display, '-window', 'root', file]);
  }

  // One region of the screen, in screen pixels, as the page shows it now.
  screenshotRegion(name: string, region: { x: number; y: number; width: number; height: number }): string {
    const file = join(ARTIFACTS_DIR, `desktop-${name}.png`);
    const geometry = `${region.width}x${region.height}+${region.x}+${region.y}`;
    execFileSync('/usr/bin/import', ['-display', this.display, '-window', 'root', '-crop', geometry, '+repage', file]);
    return file;
  }

  // Real pointer and keyboard input on the test display.
  xdotool(args: string[]): string {
    return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: this.display } }).toString();
  }

  // This process's own visible windows (GTK sets _NET_WM_PID), so that a
  // window another test left on the display is never taken for ours.
  // A tooltip or a menu of ours is a window of this process with the same
  // name; only those the window manager manages are the application's.
  windowIds(): string[] {
    const managed = this.managedWindows();
    const ids = this.visibleWindows();
    return managed ? ids.filter((id) => managed.has(Number(id))) : ids;
  }

  // Every visible window of this process named as the application is.
  private visibleWindows(): string[] {
    try {
      return this.xdotool(['search', '--onlyvisible', '--pid', String(this.child.pid), '--name', '^Veltrano$'])
        .split('\n')
        .filter((id) => id.trim() !== '');
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
  }

  // The windows the window manager manages, or null without one.
  private managedWindows(): Set<number> | null {
    try {
      const list = this.x11('xprop', ['-root', '_NET_CLIENT_LIST']).match(/0x[0-9a-f]+/g);
      return list ? new Set(list.map((id) => parseInt(id, 16))) : null;
    } catch {
      return null;
    }
  }

  // Where this process's window stands on the display and its size, as X sees it.
  windowGeometry(): { x: number; y: number; width: number; height: number } {
    const info = this.x11('xwininfo', ['-id', this.windowIds()[0]]);
    const number = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)![1]);
    return {
      x: number('Absolute upper-left X'),
      y: number('Absolute upper-left Y'),
      width: number('Width'),
      height: number('Height'),
    };
  }

  x11(command: string, args: string[]): string {
    return execFileSync(command, ['-display', this.display, ...args]).toString();
  }

  // Whether the program ends by itself within `timeoutMs` (a window closed
  // from the page, say); it is killed otherwise, so it is gone either way.
  async endsWithin(timeoutMs: number): Promise<boolean> {
    const running = () => this.child.exitCode === null && this.child.signalCode === null;
    const deadline = Date.now() + timeoutMs;
    while (running() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    const ended = !running();
    if (!ended) {
      const gone = new Promise<void>((r) => this.child.once('exit', () => r()));
      this.child.kill('SIGKILL');
      await gone;
    }
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true });
    return ended;
  }

  async quit(): Promise<void> {
    const exited = new Promise<void>((r) => this.child.once('exit', () => r()));
    this.child.stdin.write(JSON.stringify({ id: this.nextId++, quit: true }) + '\n');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5_000);
    await exited;
    clearTimeout(timer);
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true });
  }
}

// Page-side helpers for driving React screens through the harness.
export const page = {
  // Sets a controlled input's value the way typing does.
  fill: (selector: string, value: string) => `
    const input = document.querySelector(${JSON.stringify(selector)});
    if (!input) throw new Error('no ' + ${JSON.stringify(selector)});
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, ${JSON.stringify(value)});
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return true;`,
  // Clicks the enabled button whose text is exactly `text`.
  clickButton: (text: string) => `
    const button = [...document.querySelectorAll('button')]
      .find((b) => b.textContent.trim() === ${JSON.stringify(text)} && !b.disabled);
    if (!button) return false;
    button.click();
    return true;`,
  hasText: (text: string) => `return document.body.innerText.includes(${JSON.stringify(text)});`,
};
