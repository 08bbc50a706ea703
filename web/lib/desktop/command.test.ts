import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { AppError } from '../errors/AppError';
import { runCommand } from './command';
import { DESKTOP_UNAVAILABLE_MESSAGE, invoke } from './invoke';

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

  it.each([
    ['its text', 'disk full', 'disk full'],
    ['another value', { reason: 'busy' }, '{"reason":"busy"}'],
  ])('turns a rejection with %s into a shell error', async (_case, rejection, message) => {
    shell = installFakeShell();
    shell.failNext('plugin:store|load', rejection);
    const failure = await runCommand('plugin:store|load', { path: '.settings.dat' }).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppError);
    expect(failure).toMatchObject({ kind: 'shell', message, cause: rejection });
    expect((failure as AppError).status).toBeUndefined();
  });

  it('leaves the bridge itself rejecting with the shell value', async () => {
    shell = installFakeShell();
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
    await expect(runCommand('nope')).rejects.toMatchObject({ kind: 'shell', message: 'Command nope not found' });
  });

  it('refuses unsendable arguments as a shell error, without posting', async () => {
    shell = installFakeShell();
    await expect(runCommand('plugin:store|set', { onDone: () => {} })).rejects.toMatchObject({
      kind: 'shell',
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
