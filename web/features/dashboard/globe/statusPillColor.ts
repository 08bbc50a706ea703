const PILL_COLORS: Record<string, string> = {
  confirmed: '#05df72',
  option: '#ff8b1a',
  potential: '#ff8b1a',
  interest: '#54a2ff',
  cancelled: '#ff6568',
  declined: '#ff6568',
};
const OTHER_PILL_COLOR = '#99a1af';

export function statusPillColor(status: string | null | undefined): string {
  return PILL_COLORS[(status ?? '').toLowerCase()] ?? OTHER_PILL_COLOR;
}
