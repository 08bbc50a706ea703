// The desktop bindings against the contract table: each binding sends the
// arguments the table gives its command and reads the answer the table
// promises (the fake shell fails the test on any other shape), and together
// they reach every shell service command of the table.
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { contractCommands, sampleResult } from '@/test/shell-contract';
import { getIdentifier, getName, getVersion } from './app';
import { listen } from './events';
import { fetch } from './http';
import { exit, relaunch } from './process';
import { open } from './shell';
import { ShellStore } from './store';
import { check, Update } from './updater';
import { currentWindow } from './window';

let shell: FakeShell | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

const release = new Update({
  rid: 1,
  currentVersion: '0.2.0',
  version: '0.3.0',
  date: null,
  body: null,
  rawJson: {},
});

const uses: [string, () => Promise<unknown>][] = [
  ['app', () => Promise.all([getVersion(), getName(), getIdentifier()])],
  ['events', async () => (await listen('local-file', () => {}))()],
  [
    'http',
    async () => {
      const head = { status: 200, statusText: 'OK', url: 'https://api.example.com/v1', headers: [['a', 'b']], rid: 2 };
      let reads = 0; // each body: "x", then its end
      shell!.handlers.set('plugin:http|fetch_send', () => head);
      shell!.handlers.set('plugin:http|fetch_read_body', () => ({
        data: reads % 2 ? '' : 'eA==',
        done: reads++ % 2 === 1,
      }));
      const answer = await fetch('https://api.example.com/v1', { method: 'POST', headers: { a: 'b' }, body: 'x' });
      expect(await answer.text()).toBe('x');
      await (await fetch('https://api.example.com/v1')).body?.cancel();
      // Aborted while it is being sent.
      const aborted = new AbortController();
      shell!.handlers.set('plugin:http|fetch_send', () => (aborted.abort(), head));
      await expect(fetch('https://api.example.com/v1', { signal: aborted.signal })).rejects.toThrow('aborted');
    },
  ],
  ['process', () => Promise.all([relaunch(), exit(3)])],
  ['shell', () => open('https://example.com/')],
  [
    'store',
    async () => {
      const store = await ShellStore.load('.settings.dat');
      await ShellStore.get('.settings.dat');
      await Promise.all([
        store.set('k', { a: [1] }),
        store.get('k'),
        store.has('k'),
        store.delete('k'),
        store.keys(),
        store.values(),
        store.entries(),
        store.length(),
        store.clear(),
        store.reset(),
        store.reload(),
        store.save(),
      ]);
    },
  ],
  [
    'updater',
    async () => {
      await check();
      await Promise.all([release.download(() => {}), release.install(), release.downloadAndInstall(() => {})]);
    },
  ],
  [
    'window',
    () =>
      Promise.all([
        currentWindow.minimize(),
        currentWindow.isFullscreen(),
        currentWindow.setFullscreen(true),
        currentWindow.close(),
        currentWindow.maximize(),
        currentWindow.toggleMaximize(),
        currentWindow.isMaximized(),
        currentWindow.isMinimized(),
        currentWindow.startDragging(),
        currentWindow.title(),
      ]),
  ],
];

// Every command of the table answers a value of its result type.
function installContractShell(): FakeShell {
  const fake = installFakeShell();
  for (const command of contractCommands()) {
    if (!fake.handlers.has(command)) fake.handlers.set(command, () => sampleResult(command));
  }
  return fake;
}

describe('the desktop bindings', () => {
  it.each(uses)('%s: sends and reads what the contract says', async (_bindings, use) => {
    shell = installContractShell();
    await use();
    expect(shell.calls.length).toBeGreaterThan(0);
  });

  it('together call every shell service command of the contract', async () => {
    shell = installContractShell();
    for (const [, use] of uses) await use();
    const called = new Set(shell.calls.map((call) => call.cmd));
    const services = contractCommands().filter((command) => command.startsWith('plugin:'));
    expect(services.filter((command) => !called.has(command))).toEqual([]);
  });
});
