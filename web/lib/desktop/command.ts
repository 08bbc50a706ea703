import { AppError } from '../errors/AppError';
import { DESKTOP_UNAVAILABLE_MESSAGE, hasShellBridge, invoke, type InvokeArgs } from './invoke';

// How the web code calls the desktop shell. The bridge rejects with the
// shell's own value (a text); here, and only here, that becomes the page's
// error type, as does the absence of the shell in a plain browser.
export async function runCommand<T>(command: string, args?: InvokeArgs): Promise<T> {
  if (!hasShellBridge()) throw new AppError('no-shell', DESKTOP_UNAVAILABLE_MESSAGE);
  try {
    return await invoke<T>(command, args);
  } catch (rejection) {
    throw new AppError('shell', rejectionText(rejection), { cause: rejection });
  }
}

function rejectionText(rejection: unknown): string {
  if (typeof rejection === 'string') return rejection;
  if (rejection instanceof Error) return rejection.message;
  return JSON.stringify(rejection) ?? String(rejection);
}
