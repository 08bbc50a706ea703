import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, shellFailure, type FakeShell } from '@/test/fake-shell';
import { CHANNEL_EVENT } from '../desktop/channel';
import { DesktopProvider, useDesktop } from '../desktop/DesktopProvider';
import type { ShellErrorCode } from '../desktop/invoke';
import type { DownloadEvent } from '../desktop/updater';
import { UpdateBanner } from '../../features/updates/UpdateBanner';
import { useUpdater } from './useUpdater';

const router = vi.hoisted(() => ({ push: vi.fn() }));
vi.mock('next/navigation', () => ({ useRouter: () => router }));

const RELEASE = {
  rid: 7,
  currentVersion: '0.2.12',
  version: '0.3.0',
  date: '2025-06-01T10:00:00Z',
  body: 'Faster lenses',
  rawJson: {},
};
const CHECK = 'plugin:updater|check';
const INSTALL = 'plugin:updater|download_and_install';
const RESTART = 'plugin:process|restart';

let shell: FakeShell | null;
let warn: ReturnType<typeof vi.spyOn>;

function inShell(release: unknown) {
  shell = installFakeShell();
  shell.handlers.set(CHECK, () => release);
  shell.handlers.set(RESTART, () => null);
  return shell;
}

// The shell's side of one download: the test sends the progress events over
// the channel one by one, then lets the command answer.
function controlledDownload() {
  const bridge = (
    window as unknown as {
      webkit: { messageHandlers: { veltrano: { postMessage: (m: Message) => Promise<unknown> } } };
    }
  ).webkit.messageHandlers.veltrano;
  const passOn = bridge.postMessage;
  let channelId = -1;
  let sent = 0;
  let answer: (reply: unknown) => void = () => undefined;
  bridge.postMessage = (message) => {
    if (message.cmd !== INSTALL) return passOn(message);
    shell!.calls.push(message);
    channelId = Number(String(message.args.onEvent).split(':')[1]);
    return new Promise((resolve) => (answer = resolve));
  };
  return {
    send: (message: DownloadEvent) =>
      window.dispatchEvent(new CustomEvent(CHANNEL_EVENT, { detail: { id: channelId, index: sent++, message } })),
    answer: (reject?: string, code: ShellErrorCode = 'failed') =>
      answer(reject === undefined ? { ok: true, value: null } : { ok: false, error: reject, code }),
  };
}
type Message = { cmd: string; args: Record<string, unknown> };

async function renderUpdater(desktop: boolean) {
  const wrapper = ({ children }: { children: ReactNode }) => <DesktopProvider>{children}</DesktopProvider>;
  const view = renderHook(() => ({ ...useUpdater(), desktop: useDesktop() }), { wrapper });
  await waitFor(() => expect(view.result.current.desktop).toEqual({ isDesktop: desktop, isLoading: false }));
  return view;
}

const commands = () => shell?.calls.map((call) => call.cmd).filter((cmd) => cmd !== 'is_desktop') ?? [];

beforeEach(() => {
  shell = null;
  router.push.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  shell?.uninstall();
});

describe('useUpdater: checking', () => {
  it.each([
    {
      name: 'a plain browser fails without asking anyone',
      desktop: false,
      release: undefined,
      info: null,
      error: { message: 'Updates are only available in the desktop app', code: 'UPDATE_CHECK_FAILED' },
    },
    { name: 'no newer release', desktop: true, release: null, info: { shouldUpdate: false }, error: null },
    {
      name: 'a newer release',
      desktop: true,
      release: RELEASE,
      info: {
        shouldUpdate: true,
        version: '0.3.0',
        date: '2025-06-01T10:00:00Z',
        body: 'Faster lenses',
        installable: true,
      },
      error: null,
    },
    {
      name: 'a newer release that this copy cannot install itself',
      desktop: true,
      release: { ...RELEASE, installable: false },
      info: {
        shouldUpdate: true,
        version: '0.3.0',
        date: '2025-06-01T10:00:00Z',
        body: 'Faster lenses',
        installable: false,
      },
      error: null,
    },
    {
      name: 'a release without a version',
      desktop: true,
      release: { ...RELEASE, version: '' },
      info: null,
      error: { message: 'Invalid update data: missing version', code: 'UPDATE_CHECK_FAILED' },
    },
  ])('$name', async ({ desktop, release, info, error }) => {
    if (desktop) inShell(release);
    const { result } = await renderUpdater(desktop);
    let returned: unknown;
    await act(async () => {
      returned = await result.current.checkForUpdates();
    });
    expect(returned).toEqual(info);
    expect(result.current).toMatchObject({ updateInfo: info, error, isChecking: false });
    expect(commands()).toEqual(desktop ? [CHECK] : []);
  });

  it('a rejection of the service is "Failed to check for updates", logged with the shell\'s text', async () => {
    inShell(null).failNext(CHECK, 'the update feed answered with status 500');
    const { result } = await renderUpdater(true);
    await act(() => result.current.checkForUpdates());
    expect(result.current.error).toEqual({ message: 'Failed to check for updates', code: 'UPDATE_CHECK_FAILED' });
    expect(console.error).toHaveBeenCalledWith(
      'Update check failed:',
      shellFailure('the update feed answered with status 500'),
    );
  });
});

describe('useUpdater: installing', () => {
  const started = (contentLength?: number): DownloadEvent => ({
    event: 'Started',
    data: contentLength === undefined ? {} : { contentLength },
  });
  const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });
  const finished: DownloadEvent = { event: 'Finished' };
  const p = (downloaded: number, total: number) => ({ downloaded, total });

  // Checks, starts the installation, sends `events` one by one noting the
  // progress after each, then answers and runs the timers out.
  async function install(events: DownloadEvent[], reject?: string, code?: ShellErrorCode) {
    inShell(RELEASE);
    const download = controlledDownload();
    const view = await renderUpdater(true);
    await act(() => view.result.current.checkForUpdates());
    act(() => void view.result.current.installUpdateAndRestart());
    await waitFor(() => expect(commands()).toContain(INSTALL));
    const progress: unknown[] = [];
    for (const event of events) {
      await act(async () => download.send(event));
      progress.push(view.result.current.downloadProgress);
    }
    vi.useFakeTimers();
    await act(async () => {
      download.answer(reject, code);
      await vi.runAllTimersAsync();
    });
    return { ...view, progress };
  }

  it.each([
    {
      name: 'progress never passes the size; Finished fills it',
      events: [started(10), chunk(4), chunk(4), chunk(4), finished],
      progress: [p(0, 10), p(4, 10), p(8, 10), p(10, 10), p(10, 10)],
    },
    {
      name: 'Finished sets the count to the size even when chunks fell short',
      events: [started(10), chunk(3), finished],
      progress: [p(0, 10), p(3, 10), p(10, 10)],
    },
    {
      name: 'a release without a size counts nothing, warns, and proceeds',
      events: [started(), chunk(5), finished],
      progress: [p(0, 0), p(0, 0), p(0, 0)],
      warning: 'Update size is 0, this might be an issue',
    },
    {
      name: 'chunks before Started are not counted',
      events: [chunk(5), started(8), chunk(2), finished],
      progress: [null, p(0, 8), p(2, 8), p(8, 8)],
    },
  ])('$name', async ({ events, progress, warning }) => {
    const { result, progress: seen } = await install(events);
    expect(seen).toEqual(progress);
    expect(result.current).toMatchObject({ isInstalling: true, error: null });
    expect(commands()).toEqual([CHECK, INSTALL, RESTART]);
    if (warning) expect(warn).toHaveBeenCalledWith(warning);
    else expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    {
      name: 'the download never started',
      events: [] as DownloadEvent[],
      reject: undefined,
      message: 'Download failed to start',
    },
    {
      name: 'the service refuses the signature',
      events: [started(10), chunk(10)],
      reject: 'signature mismatch',
      message: 'Failed to install update',
    },
    {
      name: 'the service refuses a release signed for another version',
      events: [] as DownloadEvent[],
      reject: 'The update was refused: it is signed for version 0.1.0, but the feed offered 0.3.0',
      code: 'update_refused' as const,
      message: 'The update was refused: it is signed for version 0.1.0, but the feed offered 0.3.0',
    },
    {
      // The code decides what the user is shown, not the wording.
      name: 'a failure worded like a refusal',
      events: [] as DownloadEvent[],
      reject: 'The update was refused: disk error',
      message: 'Failed to install update',
    },
  ])(
    '$name: the error, no restart, and the refused release no longer on offer',
    async ({ events, reject, code, message }) => {
      const { result } = await install(events, reject, code);
      expect(result.current).toMatchObject({
        error: { message, code: 'UPDATE_INSTALL_FAILED' },
        isInstalling: false,
        downloadProgress: null,
        updateInfo: null,
      });
      expect(commands()).toEqual([CHECK, INSTALL]);
      expect(console.error).toHaveBeenCalledWith(
        'Update installation failed:',
        reject ? shellFailure(reject, code) : expect.any(Error),
      );
    },
  );

  it('installing before any successful check is refused and changes nothing else', async () => {
    inShell(null);
    const { result } = await renderUpdater(true);
    await act(() => result.current.checkForUpdates());
    await act(() => result.current.installUpdateAndRestart());
    expect(result.current).toMatchObject({
      error: { message: 'No update available to install', code: 'NO_UPDATE_AVAILABLE' },
      isInstalling: false,
      updateInfo: { shouldUpdate: false },
    });
    expect(commands()).toEqual([CHECK]);
  });

  it('restarts one second after the service returned', async () => {
    inShell(RELEASE);
    const download = controlledDownload();
    const { result } = await renderUpdater(true);
    await act(() => result.current.checkForUpdates());
    act(() => void result.current.installUpdateAndRestart());
    await waitFor(() => expect(commands()).toContain(INSTALL));
    await act(async () => download.send(started(4)));
    vi.useFakeTimers();
    await act(async () => {
      download.answer();
      await vi.advanceTimersByTimeAsync(999);
    });
    expect(commands()).toEqual([CHECK, INSTALL]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(commands()).toEqual([CHECK, INSTALL, RESTART]);
  });
});

describe('UpdateBanner', () => {
  it.each([
    { name: 'plain browser: never checks, never shows', desktop: false, release: null, shown: false },
    { name: 'no newer release: hidden', desktop: true, release: null, shown: false },
    { name: 'a failed check: hidden', desktop: true, release: 'fail', shown: false },
    { name: 'a newer release: the message with its version', desktop: true, release: RELEASE, shown: true },
    {
      name: 'a newer release this copy cannot install: hidden',
      desktop: true,
      release: { ...RELEASE, installable: false },
      shown: false,
    },
  ])('$name', async ({ desktop, release, shown }) => {
    if (desktop) {
      inShell(release === 'fail' ? null : release);
      if (release === 'fail') shell!.failNext(CHECK, 'unreachable');
    }
    render(
      <DesktopProvider>
        <UpdateBanner />
      </DesktopProvider>,
    );
    if (desktop) await waitFor(() => expect(commands()).toEqual([CHECK]));
    await act(async () => {});
    expect(screen.queryByText('An update is available') !== null).toBe(shown);
    if (!shown) return;
    expect(screen.getByText('(v0.3.0)')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Open Settings' }));
    expect(router.push).toHaveBeenCalledWith('/settings');
  });

  it('shows when forced, with its own texts, and checks only once', async () => {
    inShell(null);
    const { rerender } = render(
      <DesktopProvider>
        <UpdateBanner forceShow message="Custom" actionText="Go" settingsPath="/elsewhere" />
      </DesktopProvider>,
    );
    await waitFor(() => expect(commands()).toEqual([CHECK]));
    rerender(
      <DesktopProvider>
        <UpdateBanner forceShow message="Custom" actionText="Go" settingsPath="/elsewhere" />
      </DesktopProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Go' }));
    expect(screen.getByText('Custom')).toBeInTheDocument();
    expect(router.push).toHaveBeenCalledWith('/elsewhere');
    expect(commands()).toEqual([CHECK]);
  });
});
