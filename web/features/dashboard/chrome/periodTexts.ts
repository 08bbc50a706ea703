import { getMonthLabels } from '../analytics/dateRanges';

const MAX_LISTED_MONTHS = 3;

// The footer's period: the months of the chosen dates, else the view's own;
// a longer run is written as one "first - last" text.
export function periodTexts(startDate: string | null, endDate: string | null, defaultLabels: string[]): string[] {
  const labels = startDate || endDate ? getMonthLabels(startDate, endDate) : defaultLabels;
  if (labels.length <= MAX_LISTED_MONTHS) return labels;
  return [`${labels[0]} - ${labels[labels.length - 1]}`];
}
