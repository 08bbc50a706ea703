import { runCommand } from './command';

// Replaces the running application with a fresh start of it.
export function relaunch(): Promise<void> {
  return runCommand<void>('plugin:process|restart');
}

export function exit(code = 0): Promise<void> {
  return runCommand<void>('plugin:process|exit', { code });
}
