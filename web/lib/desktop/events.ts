import { Channel } from './channel';
import { runCommand } from './command';

// Named events from the shell. The shell delivers each to the listener's
// channel as {event, id, payload}.
interface EventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

// Listens to `event` until the returned function is called.
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => Promise<void>> {
  const channel = new Channel<EventMessage<T>>((message) => handler(message.payload));
  try {
    const eventId = await runCommand<number>('plugin:event|listen', { event, handler: channel.reference });
    return async () => {
      channel.close();
      await runCommand<void>('plugin:event|unlisten', { event, eventId });
    };
  } catch (error) {
    channel.close();
    throw error;
  }
}
