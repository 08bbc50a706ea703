import { describe, expect, it } from 'vitest';
import {
  defaultSelection,
  keepSelection,
  missingPlatforms,
  platformsToAutoConfirm,
  requiredPlatformsOf,
} from './state';
import type { IntegrationRecord } from './types';

function record(id: string, platform: string, isOwner: boolean, is_active = true): IntegrationRecord {
  return {
    id,
    user_id: isOwner ? 'me' : 'owner',
    integration_type: 'api_key',
    integration_platform: platform,
    api_key: '********',
    salt_version: '1',
    is_active,
    config: {},
    created_at: '',
    updated_at: '',
    isOwner,
    ownerUserId: isOwner ? 'me' : 'owner',
  };
}

const ownKevra = record('own-kevra', 'kevra', true);
const sharedKevra = record('shared-kevra', 'kevra', false);
const otherShare = record('shared-kevra-2', 'kevra', false);
const inactiveShare = record('shared-openai', 'openai', false, false);

describe('required platforms', () => {
  it.each([
    [
      ['kevra', 'openai'],
      ['kevra', 'openai'],
    ],
    [
      ['kevra', 3, null, 'slack'],
      ['kevra', 'slack'],
    ],
    ['kevra', []],
    [undefined, []],
    [{ kevra: true }, []],
  ])('%j gives %j', (value, expected) => expect(requiredPlatformsOf(value)).toEqual(expected));
});

describe('missing platforms', () => {
  it.each([
    ['nothing required', [], [ownKevra], [], []],
    ['active and confirmed', ['kevra'], [ownKevra], ['kevra'], []],
    ['active, not confirmed', ['kevra'], [ownKevra, sharedKevra], [], ['kevra']],
    ['confirmed, no integration', ['kevra'], [], ['kevra'], ['kevra']],
    ['only an inactive share', ['openai'], [inactiveShare], ['openai'], ['openai']],
    ['keeps the required order', ['slack', 'kevra'], [], [], ['slack', 'kevra']],
  ])('%s', (_name, required, all, confirmed, expected) =>
    expect(missingPlatforms(required as string[], all as IntegrationRecord[], confirmed as string[])).toEqual(expected),
  );
});

describe('automatic confirmation', () => {
  it.each([
    ['one own record', [ownKevra], [], ['kevra']],
    ['own record and a share', [ownKevra, sharedKevra], [], []],
    ['one inactive share still counts', [inactiveShare], [], ['openai']],
    ['already confirmed', [ownKevra], ['kevra'], []],
  ])('%s', (_name, all, confirmed, expected) =>
    expect(platformsToAutoConfirm(all as IntegrationRecord[], confirmed as string[])).toEqual(expected),
  );
});

describe('selection', () => {
  it('defaults to the first own record, else the first record', () => {
    expect(defaultSelection([sharedKevra, ownKevra, inactiveShare])).toEqual({
      kevra: ownKevra,
      openai: inactiveShare,
    });
    expect(defaultSelection([sharedKevra, otherShare])).toEqual({ kevra: sharedKevra });
  });

  it('keeps a chosen record that is still listed and leaves the map alone', () => {
    const all = [ownKevra, sharedKevra];
    const current = { kevra: sharedKevra };
    expect(keepSelection(current, defaultSelection(all), all)).toBe(current);
  });

  it('falls back to the default, or drops the entry, when the chosen record is gone', () => {
    const afterOwnDeleted = [sharedKevra, otherShare];
    expect(keepSelection({ kevra: ownKevra }, defaultSelection(afterOwnDeleted), afterOwnDeleted)).toEqual({
      kevra: sharedKevra,
    });
    expect(keepSelection({ kevra: ownKevra }, {}, [])).toEqual({});
  });

  it('fills platforms that have no entry yet', () => {
    const all = [ownKevra, inactiveShare];
    expect(keepSelection({}, defaultSelection(all), all)).toEqual({ kevra: ownKevra, openai: inactiveShare });
  });
});
