import { Channel } from './channel';
import { runCommand } from './command';

// The shell's self-update: check the feed, then download, verify and
// install the release it offers, with progress.

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface UpdateHandle {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
  installable?: boolean;
}

export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string;
  readonly body?: string;
  readonly rawJson: Record<string, unknown>;
  // False when this copy cannot replace its own folder (installed for all
  // users, say): the release is shown but not downloaded for installing.
  readonly installable: boolean;

  constructor(handle: UpdateHandle) {
    this.rid = handle.rid;
    this.currentVersion = handle.currentVersion;
    this.version = handle.version;
    this.date = handle.date ?? undefined;
    this.body = handle.body ?? undefined;
    this.rawJson = handle.rawJson;
    this.installable = handle.installable !== false;
  }

  download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress('plugin:updater|download', onEvent);
  }

  install(): Promise<void> {
    return runCommand<void>('plugin:updater|install', { rid: this.rid });
  }

  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress('plugin:updater|download_and_install', onEvent);
  }

  private async withProgress(
    command: 'plugin:updater|download' | 'plugin:updater|download_and_install',
    onEvent?: (event: DownloadEvent) => void,
  ): Promise<void> {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      await runCommand<void>(command, { rid: this.rid, onEvent: channel.reference });
    } finally {
      // The events were sent before the answer; let them land first.
      setTimeout(() => channel.close(), 0);
    }
  }
}

// A newer release, or null when the feed offers none.
export async function check(): Promise<Update | null> {
  const handle = await runCommand<UpdateHandle | null>('plugin:updater|check');
  return handle ? new Update(handle) : null;
}
