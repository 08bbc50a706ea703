// A one-way stream of messages from a shell service to the page (the
// updater's download progress). The shell delivers each message as a DOM
// event carrying the channel's id and the message's number; messages are
// handed on in that order. The shell learns of a channel through its
// reference text in a command's arguments.

export const CHANNEL_EVENT = 'veltrano:channel';
const CHANNEL_PREFIX = '__CHANNEL__:';

interface ChannelDetail {
  id: number;
  index: number;
  message: unknown;
}

let nextChannelId = 1;

export class Channel<T = unknown> {
  readonly id = nextChannelId++;
  private nextIndex = 0;
  private readonly early = new Map<number, T>();
  private readonly listener = (event: Event) => this.receive((event as CustomEvent<ChannelDetail>).detail);

  constructor(public onmessage: (message: T) => void = () => {}) {
    if (typeof window !== 'undefined') window.addEventListener(CHANNEL_EVENT, this.listener);
  }

  // What a command's arguments carry to name this channel.
  get reference(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }

  close(): void {
    if (typeof window !== 'undefined') window.removeEventListener(CHANNEL_EVENT, this.listener);
  }

  private receive(detail: ChannelDetail | undefined): void {
    if (!detail || detail.id !== this.id || detail.index < this.nextIndex) return;
    this.early.set(detail.index, detail.message as T);
    while (this.early.has(this.nextIndex)) {
      const message = this.early.get(this.nextIndex) as T;
      this.early.delete(this.nextIndex++);
      this.onmessage(message);
    }
  }
}
