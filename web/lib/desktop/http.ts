import { base64ToBytes, bytesToBase64 } from './base64';
import { runCommand } from './command';

// The web's fetch interface over the desktop shell's HTTP service, for the
// requests that must not go through the web view's own networking: the key
// checks, and the account service's (the shell keeps its connections).
// fetch creates the request, fetch_send sends it, fetch_read_body streams the
// body piece by piece, the last piece saying so; abort cancels the request or
// the body.

interface SendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface BodyPiece {
  data: string; // Base64
  done: boolean;
}

const NULL_BODY_STATUSES = [101, 103, 204, 205, 304];

// A body the page lets go of unread is released by the shell once it has
// gone unread for a while. Its stream's collection says nothing: the engine
// lets go of the stream's object while it still reads the body for the page
// (Response.json()), so a body dropped then would break that read.

async function requestBytes(body: BodyInit | null | undefined): Promise<string | null> {
  if (body === null || body === undefined) return null;
  const buffer = await new Response(body).arrayBuffer();
  return bytesToBase64(new Uint8Array(buffer));
}

export async function fetch(input: string | URL, init: RequestInit = {}): Promise<Response> {
  const signal = init.signal;
  if (signal?.aborted) throw new DOMException('The request was aborted', 'AbortError');
  const headers = Array.from(new Headers(init.headers).entries());
  const rid = await runCommand<number>('plugin:http|fetch', {
    clientConfig: {
      method: (init.method ?? 'GET').toUpperCase(),
      url: String(input),
      headers,
      data: await requestBytes(init.body),
    },
  });

  const cancelRequest = () => void runCommand('plugin:http|fetch_cancel', { rid }).catch(() => {});
  signal?.addEventListener('abort', cancelRequest, { once: true });
  let answer: SendAnswer;
  try {
    answer = await runCommand<SendAnswer>('plugin:http|fetch_send', { rid });
  } finally {
    signal?.removeEventListener('abort', cancelRequest);
  }
  if (signal?.aborted) throw new DOMException('The request was aborted', 'AbortError');

  const bodyRid = answer.rid;
  const cancelBody = async (): Promise<void> => {
    await runCommand('plugin:http|fetch_cancel_body', { rid: bodyRid }).catch(() => {});
  };
  let bodyController: ReadableStreamDefaultController<Uint8Array> | undefined;
  const stream = NULL_BODY_STATUSES.includes(answer.status)
    ? null
    : new ReadableStream<Uint8Array>({
        start(controller) {
          bodyController = controller;
        },
        async pull(controller) {
          try {
            const piece = await runCommand<BodyPiece>('plugin:http|fetch_read_body', { rid: bodyRid });
            if (piece.data.length > 0) controller.enqueue(base64ToBytes(piece.data));
            if (piece.done) controller.close();
          } catch (error) {
            await cancelBody();
            controller.error(error);
          }
        },
        cancel: () => cancelBody(),
      });
  // A status without a body leaves nothing to read: the shell lets go of it now.
  if (!stream) void cancelBody();
  // A reader may hold the stream, so an abort errors it from inside and
  // tells the shell itself.
  signal?.addEventListener(
    'abort',
    () => {
      try {
        bodyController?.error(new DOMException('The request was aborted', 'AbortError'));
      } catch {
        // already closed
      }
      void cancelBody();
    },
    { once: true },
  );

  const response = new Response(stream, {
    status: answer.status,
    statusText: answer.statusText,
    headers: answer.headers,
  });
  Object.defineProperty(response, 'url', { value: answer.url });
  return response;
}
