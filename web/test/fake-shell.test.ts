// The tests' fake shell is held to the contract table, as the shell is: its
// own store commands answer in the table's shapes, and any answer out of the
// table is caught.
import { afterEach, describe, expect, it } from 'vitest';
import { contractBreach, installFakeShell, type FakeShell } from './fake-shell';
import { hasCommand } from './shell-contract';

let shell: FakeShell | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

type Post = (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>;
const post: Post = (message) =>
  (
    window as unknown as { webkit: { messageHandlers: { veltrano: { postMessage: Post } } } }
  ).webkit.messageHandlers.veltrano.postMessage(message);

describe('the fake shell', () => {
  it('answers each of its own commands as the contract says', async () => {
    shell = installFakeShell();
    // A breach fails this test through the fake's own check.
    const rid = ((await post({ cmd: 'plugin:store|load', args: { path: 'a.json' } })) as { value: number }).value;
    for (const [cmd, args] of [
      ['plugin:store|set', { rid, key: 'k', value: [1, { two: 2 }] }],
      ['plugin:store|get', { rid, key: 'k' }],
      ['plugin:store|get', { rid, key: 'none' }],
      ['plugin:store|keys', { rid }],
      ['plugin:store|delete', { rid, key: 'k' }],
      ['plugin:store|clear', { rid }],
      ['plugin:store|save', { rid }],
      ['is_desktop', {}],
    ] as const) {
      expect(await post({ cmd, args })).toMatchObject({ ok: true });
    }
    expect([...shell.handlers.keys()].filter((cmd) => !hasCommand(cmd))).toEqual([]);
  });

  const ok = (value: unknown) => ({ ok: true as const, value });
  const failed = (code: string, error: unknown = 'no') => ({ ok: false as const, error: error as string, code });
  it.each([
    ['a command the table does not have', 'plugin:store|compact', { rid: 1 }, ok(null), 'the table does not have'],
    ['an unknown command as not found', 'plugin:store|compact', {}, failed('not_found'), null],
    ['a result of another shape', 'plugin:store|get', { rid: 1, key: 'k' }, ok([null]), 'result'],
    ['a list where a number belongs', 'plugin:store|length', { rid: 1 }, ok([]), 'result'],
    ['an object missing a field', 'plugin:http|fetch_read_body', { rid: 1 }, ok({ data: '' }), 'done is missing'],
    [
      'an object with a field too many',
      'plugin:http|fetch_read_body',
      { rid: 1 },
      ok({ data: '', done: true, more: 1 }),
      'more',
    ],
    ['a code the command may not fail with', 'plugin:store|load', { path: 'a' }, failed('update_refused'), 'code'],
    ['a code of its own', 'plugin:updater|install', { rid: 1 }, failed('update_refused'), null],
    ['a code the table does not have', 'plugin:app|version', {}, failed('signed_release'), 'code'],
    ['a message that is not text', 'plugin:app|version', {}, failed('failed', { reason: 'x' }), 'not text'],
    ['arguments under another name', 'plugin:store|keys', { id: 1 }, ok([]), 'args'],
    ['an argument of another type', 'plugin:store|keys', { rid: '1' }, ok([]), 'args'],
    ['an answer as the contract says', 'plugin:store|entries', { rid: 1 }, ok([['k', { a: 1 }]]), null],
  ])('catches %s', (_case, cmd, args, reply, breach) => {
    const found = contractBreach({ cmd, args }, reply);
    if (breach === null) expect(found).toBeNull();
    else expect(found).toContain(breach);
  });
});
