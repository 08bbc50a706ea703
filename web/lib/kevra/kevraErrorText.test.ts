import { describe, expect, it } from 'vitest';
import { kevraErrorText } from './kevraErrorText';

const HTTP_ERROR = 'Edge Function returned a non-2xx status code';

describe('kevraErrorText', () => {
  it.each([
    ['events', undefined, HTTP_ERROR, 401, 'Failed to fetch events: Unauthorized (401)'],
    ['deals', '42', HTTP_ERROR, 404, 'Failed to fetch deals (ID: 42): Not Found (404)'],
    ['events', undefined, HTTP_ERROR, 403, 'Failed to fetch events: Forbidden (403)'],
    ['events', undefined, HTTP_ERROR, 500, 'Failed to fetch events: Internal Server Error (500)'],
    ['events', undefined, HTTP_ERROR, 429, `Failed to fetch events: ${HTTP_ERROR}`],
    ['events', undefined, HTTP_ERROR, 502, `Failed to fetch events: ${HTTP_ERROR}`],
    ['events', undefined, 'Request timeout', undefined, 'Failed to fetch events: Request timeout'],
    ['events', undefined, 'gateway timeout', 504, 'Failed to fetch events: Request timeout'],
    ['events', undefined, undefined, undefined, 'Failed to fetch events: Unknown error'],
    ['events', undefined, '', undefined, 'Failed to fetch events: Unknown error'],
    ['projects', '', 'boom', undefined, 'Failed to fetch projects: boom'],
  ])('%s %s "%s" status %s', (resource, id, message, status, expected) => {
    expect(kevraErrorText(resource, id, message, status)).toBe(expected);
  });

  it.each([
    ['upstream said 500', 'Failed to fetch events: Internal Server Error (500)'],
    ['HTTP 403: no access', 'Failed to fetch events: Forbidden (403)'],
    ['took 5000 ms', 'Failed to fetch events: took 5000 ms'],
    ['project 1500 is broken', 'Failed to fetch events: project 1500 is broken'],
    ['id 4040', 'Failed to fetch events: id 4040'],
  ])('without a reply, a status counts only as a whole number: "%s"', (message, expected) => {
    expect(kevraErrorText('events', undefined, message, undefined)).toBe(expected);
  });

  it('with a reply, its status decides over numbers in the message', () => {
    expect(kevraErrorText('events', undefined, 'event 500 is missing', 404)).toBe(
      'Failed to fetch events: Not Found (404)',
    );
  });
});
