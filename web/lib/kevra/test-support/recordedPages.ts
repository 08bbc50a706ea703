import type { KevraQuery } from '../types';

// A page function that records each query it is sent and the most requests
// in flight at once. Each answer comes from `answer` (given the query and how
// many were sent so far) after `delayMs` of it.
export function recordedPages(
  answer: (query: KevraQuery, sentCount: number) => unknown,
  delayMs: (query: KevraQuery) => number = () => 1,
) {
  const sent: KevraQuery[] = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const fetchPage = async (query: KevraQuery) => {
    sent.push(query);
    const sentCount = sent.length;
    inFlight += 1;
    maxInFlight = Math.max(maxInFlight, inFlight);
    await new Promise((r) => setTimeout(r, delayMs(query)));
    inFlight -= 1;
    return answer(query, sentCount);
  };
  return { sent, fetchPage, maxInFlight: () => maxInFlight };
}
