import { runCommand } from './command';

// Opens an http, https, mailto or tel address with the system's default
// handler (the default browser for web addresses).
export function open(address: string): Promise<void> {
  return runCommand<void>('plugin:shell|open', { path: address });
}
