import { fetch as shellFetch } from '../desktop/http';
import { AI_API_HOST, KEVRA_API_HOST } from '../settings';
import type { ValidationResult } from './types';
import { kevraResult, lengthResult, openAiResult, requestFailureResult } from './validation-results';

// One request per key, through the desktop shell's HTTP service (its scope
// admits exactly these two hosts); other platforms are checked by length.
export async function validateApiKey(platform: string, key: string): Promise<ValidationResult> {
  try {
    if (platform === 'openai') {
      const response = await shellFetch(`https://${AI_API_HOST}/v1/chat/completions`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ model: 'gpt-3.5-turbo', messages: [{ role: 'user', content: 'Hi' }], max_tokens: 1 }),
      });
      const body = response.ok ? '' : await response.text();
      return openAiResult(response.status, body);
    }
    if (platform === 'kevra') {
      const response = await shellFetch(`https://${KEVRA_API_HOST}/v1/projects`, {
        method: 'GET',
        headers: { Accept: 'application/json', Authorization: `Bearer ${key}` },
      });
      return kevraResult(response.status);
    }
    return lengthResult(key);
  } catch (error) {
    console.error('API key validation error:', error);
    return requestFailureResult(error);
  }
}
