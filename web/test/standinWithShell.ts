// The stand-in as the account service, and the fake desktop shell encrypting
// keys as the native command does. Settings are read when the modules load,
// so a test imports them only after this.
import { encryptLikeTheShell } from './encrypt-command';
import { installFakeShell, type FakeShell } from './fake-shell';
import { startStandin, type RunningStandin } from './standin';

export async function startStandinWithShell(): Promise<{ standin: RunningStandin; shell: FakeShell }> {
  const standin = await startStandin();
  process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
  process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
  const shell = installFakeShell();
  shell.handlers.set('encrypt_api_key', ({ plain, salt, version }) =>
    encryptLikeTheShell(String(plain), String(salt), String(version)),
  );
  return { standin, shell };
}
