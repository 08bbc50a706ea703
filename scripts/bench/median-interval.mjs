// The median of a sample and its distribution-free confidence interval:
// the order statistics x(k) and x(n+1-k), with the largest k for which
// P(B <= k-1) <= (1 - level) / 2, B ~ Binomial(n, 1/2). The interval holds
// the true median with probability at least `level` whatever the
// distribution (its exact coverage, 1 - 2 P(B <= k-1), is given too).

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// P(B <= j) for j = 0..n, B ~ Binomial(n, 1/2), summed in logs so that large
// n neither underflows nor overflows.
function binomialHalfCdf(n) {
  const cdf = [];
  let logChoose = 0;
  let total = 0;
  for (let j = 0; j <= n; j++) {
    if (j > 0) logChoose += Math.log(n - j + 1) - Math.log(j);
    total += Math.exp(logChoose - n * Math.LN2);
    cdf.push(total);
  }
  return cdf;
}

// null when the sample is too small for any interval at this level (n < 6 at 95 %).
export function medianInterval(values, level = 0.95) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  const tail = (1 - level) / 2;
  const cdf = binomialHalfCdf(n);
  let k = 0;
  while (k + 1 <= n / 2 && cdf[k] <= tail) k++; // cdf[k] is P(B <= (k+1) - 1)
  if (k === 0) return null;
  return { low: sorted[k - 1], high: sorted[n - k], k, coverage: 1 - 2 * cdf[k - 1] };
}
