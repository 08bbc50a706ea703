import { runCommand } from './command';

// A key-value store file of the shell, loaded by name from the application's
// data directory and named afterwards by its resource id.
export class ShellStore {
  private constructor(readonly rid: number) {}

  static async load(path: string): Promise<ShellStore> {
    return new ShellStore(await runCommand<number>('plugin:store|load', { path }));
  }

  // The store already loaded under that name, if any.
  static async get(path: string): Promise<ShellStore | null> {
    const rid = await runCommand<number | null>('plugin:store|get_store', { path });
    return rid === null ? null : new ShellStore(rid);
  }

  has(key: string): Promise<boolean> {
    return runCommand('plugin:store|has', { rid: this.rid, key });
  }

  values<T = unknown>(): Promise<T[]> {
    return runCommand('plugin:store|values', { rid: this.rid });
  }

  entries<T = unknown>(): Promise<[string, T][]> {
    return runCommand('plugin:store|entries', { rid: this.rid });
  }

  length(): Promise<number> {
    return runCommand('plugin:store|length', { rid: this.rid });
  }

  reset(): Promise<void> {
    return runCommand('plugin:store|reset', { rid: this.rid });
  }

  // Reads the file again, dropping unsaved changes.
  reload(): Promise<void> {
    return runCommand('plugin:store|reload', { rid: this.rid });
  }

  async get<T = unknown>(key: string): Promise<T | undefined> {
    const [value, exists] = await runCommand<[T, boolean]>('plugin:store|get', { rid: this.rid, key });
    return exists ? value : undefined;
  }

  set(key: string, value: unknown): Promise<void> {
    return runCommand('plugin:store|set', { rid: this.rid, key, value });
  }

  delete(key: string): Promise<boolean> {
    return runCommand('plugin:store|delete', { rid: this.rid, key });
  }

  keys(): Promise<string[]> {
    return runCommand('plugin:store|keys', { rid: this.rid });
  }

  clear(): Promise<void> {
    return runCommand('plugin:store|clear', { rid: this.rid });
  }

  save(): Promise<void> {
    return runCommand('plugin:store|save', { rid: this.rid });
  }
}
