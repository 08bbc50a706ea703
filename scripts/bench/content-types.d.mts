export const CONTENT_TYPES: Record<string, string>;
