// The artist lens colours series i with SERIES_COLORS[i % 6].
export const SERIES_COLORS: readonly string[] = ['#10b981', '#3b82f6', '#f59e0b', '#ef4444', '#8b5cf6', '#22d3ee'];
