import { afterEach, describe, expect, it } from 'vitest';
import { CHANNEL_EVENT } from './channel';
import { getVersion } from './app';
import { relaunch } from './process';
import { open } from './shell';
import { ShellStore } from './store';
import { check, type DownloadEvent } from './updater';
import { currentWindow } from './window';

type Message = { cmd: string; args: Record<string, unknown> };

function installShell(answer: (message: Message) => unknown) {
  const calls: Message[] = [];
  const postMessage = async (message: Message) => {
    calls.push(message);
    return { ok: true, value: answer(message) };
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };
  return calls;
}

// As the shell delivers a channel message: a DOM event with id and number.
function deliver(reference: string, index: number, message: unknown) {
  const id = Number(reference.split(':')[1]);
  window.dispatchEvent(new CustomEvent(CHANNEL_EVENT, { detail: { id, index, message } }));
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
});

describe('updater binding', () => {
  it('checks, then downloads and installs with progress in the order the shell numbered it', async () => {
    const events: DownloadEvent[] = [
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
      { event: 'Progress', data: { chunkLength: 6 } },
      { event: 'Finished' },
    ];
    const calls = installShell(({ cmd, args }) => {
      if (cmd === 'plugin:updater|check') {
        return { rid: 3, currentVersion: '0.2.12', version: '0.3.0', date: null, body: 'notes', rawJson: {} };
      }
      // Delivered out of order on purpose: the channel restores it.
      const reference = args.onEvent as string;
      for (const index of [1, 0, 3, 2]) deliver(reference, index, events[index]);
      return null;
    });
    const update = await check();
    expect(update).toMatchObject({ version: '0.3.0', currentVersion: '0.2.12', body: 'notes', date: undefined });
    const received: DownloadEvent[] = [];
    await update!.downloadAndInstall((event) => received.push(event));
    expect(received).toEqual(events);
    expect(calls[1]).toMatchObject({ cmd: 'plugin:updater|download_and_install', args: { rid: 3 } });
    expect(calls[1].args.onEvent).toMatch(/^__CHANNEL__:\d+$/);
  });

  it('answers null when the feed has nothing newer', async () => {
    installShell(() => null);
    expect(await check()).toBeNull();
  });
});

describe('every binding in a plain browser', () => {
  it('fails cleanly with the same error', async () => {
    const attempts: Promise<unknown>[] = [
      check(),
      getVersion(),
      relaunch(),
      open('https://example.com'),
      ShellStore.load('.settings.dat'),
      currentWindow.minimize(),
      currentWindow.startDragging(),
    ];
    for (const attempt of attempts) await expect(attempt).rejects.toThrow('The desktop shell is not available');
  });
});
