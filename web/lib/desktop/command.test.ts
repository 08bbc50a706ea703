import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { AppError } from '../errors/AppError';
import { runCommand } from './command';
import { DESKTOP_UNAVAILABLE_MESSAGE, invoke, type ShellCommand } from './invoke';

let shell: FakeShell | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

describe('runCommand', () => {
  it('answers what the command answers', async () => {
    shell = installFakeShell();
    shell.handlers.set('plugin:app|version', () => '0.3.0');
    await expect(runCommand('plugin:app|version')).resolves.toBe('0.3.0');
  });

  it.each(['failed', 'invalid_args', 'not_allowed', 'not_found'] as const)(
    'turns a rejection with the code %s into a shell error with that code',
    async (code) => {
      shell = installFakeShell();
      shell.failNext('plugin:store|load', 'disk full', code);
      const failure = await runCommand('plugin:store|load', { path: '.settings.dat' }).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(AppError);
      expect(failure).toMatchObject({ kind: 'shell', message: 'disk full', code });
      expect((failure as AppError).status).toBeUndefined();
    },
  );

  it('carries the code of a command the shell does not know', async () => {
    shell = installFakeShell();
    const unknown = 'nope' as ShellCommand;
    await expect(invoke(unknown)).rejects.toMatchObject({ message: 'Command nope not found', code: 'not_found' });
    await expect(runCommand(unknown)).rejects.toMatchObject({
      kind: 'shell',
      message: 'Command nope not found',
      code: 'not_found',
    });
  });

  it('refuses unsendable arguments as invalid input, without posting', async () => {
    shell = installFakeShell();
    await expect(runCommand('plugin:store|set', { onDone: () => {} })).rejects.toMatchObject({
      kind: 'invalid-input',
      code: 'invalid_args',
      message: 'invalid args for command `plugin:store|set`: a function cannot be sent',
    });
    expect(shell.calls).toEqual([]);
  });

  it('tells a plain browser apart', async () => {
    await expect(runCommand('is_desktop')).rejects.toMatchObject({
      kind: 'no-shell',
      message: DESKTOP_UNAVAILABLE_MESSAGE,
    });
  });
});
