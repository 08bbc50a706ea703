// Plain HTTPS requests that trust the stand-in's test CA, as the native HTTP service does.
import { readFileSync } from 'node:fs';
import { request } from 'node:https';

export interface RawResponse {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
  chunks: number;
  error?: Error;
}

export function httpsRequest(
  url: string,
  caFile: string,
  options: { method?: string; headers?: Record<string, string>; body?: string } = {},
): Promise<RawResponse> {
  return new Promise((resolve, reject) => {
    const req = request(
      url,
      { method: options.method ?? 'GET', headers: options.headers, ca: readFileSync(caFile) },
      (res) => {
        const parts: Buffer[] = [];
        const finish = (error?: Error) =>
          resolve({
            status: res.statusCode ?? 0,
            headers: res.headers,
            body: Buffer.concat(parts),
            chunks: parts.length,
            error,
          });
        res.on('data', (c: Buffer) => parts.push(c));
        res.on('end', () => finish());
        res.on('aborted', () => finish(new Error('aborted')));
        res.on('error', (e) => finish(e));
      },
    );
    req.on('error', reject);
    if (options.body !== undefined) req.write(options.body);
    req.end();
  });
}
