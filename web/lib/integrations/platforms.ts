export interface Platform {
  id: string;
  name: string;
  type: 'api_key';
}

export const COMMON_PLATFORMS: readonly Platform[] = [
  { id: 'openai', name: 'OpenAI', type: 'api_key' },
  { id: 'kevra', name: 'KEVRA', type: 'api_key' },
  { id: 'stripe', name: 'Stripe', type: 'api_key' },
  { id: 'slack', name: 'Slack', type: 'api_key' },
];

export function findPlatform(id: string): Platform | undefined {
  return COMMON_PLATFORMS.find((platform) => platform.id === id);
}
