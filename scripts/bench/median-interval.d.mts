export declare function median(values: number[]): number;
export declare function medianInterval(
  values: number[],
  level?: number,
): { low: number; high: number; k: number; coverage: number } | null;
