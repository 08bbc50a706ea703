import { AppError } from '../errors/AppError';
import {
  DESKTOP_UNAVAILABLE_MESSAGE,
  hasShellBridge,
  invoke,
  ShellRejection,
  type InvokeArgs,
  type ShellCommand,
} from './invoke';

// How the web code calls the desktop shell. The bridge rejects with the
// shell's message and code; here, and only here, that becomes the page's
// error type (the code kept as the error's code), as does the absence of the
// shell in a plain browser. Arguments that could not even be sent are the
// page's own invalid input.
export async function runCommand<T>(command: ShellCommand, args?: InvokeArgs): Promise<T> {
  if (!hasShellBridge()) throw new AppError('no-shell', DESKTOP_UNAVAILABLE_MESSAGE);
  try {
    return await invoke<T>(command, args);
  } catch (rejection) {
    if (rejection instanceof ShellRejection) {
      const kind = rejection.posted ? 'shell' : 'invalid-input';
      throw new AppError(kind, rejection.message, { code: rejection.code, cause: rejection });
    }
    throw new AppError('shell', rejection instanceof Error ? rejection.message : String(rejection), {
      cause: rejection,
    });
  }
}
