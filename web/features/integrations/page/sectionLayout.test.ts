import { describe, expect, it } from 'vitest';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { pageSections } from './sectionLayout';

function record(id: string, platform: string, owner: string | null, scopes?: string[]): IntegrationRecord {
  return {
    id,
    user_id: owner ?? 'me',
    integration_type: 'api_key',
    integration_platform: platform,
    api_key: '********',
    salt_version: owner ? '' : '1',
    is_active: true,
    config: {},
    created_at: '',
    updated_at: '',
    isOwner: owner === null,
    ownerEmail: owner ?? 'me@example.com',
    scopes,
  };
}

const own = record('own', 'kevra', null);
const fromAnna = record('anna', 'kevra', 'anna@example.com', ['events', 'deals']);
const fromBen = record('ben', 'kevra', 'ben@example.com', ['projects']);
const openAiShare = record('oa', 'openai', 'anna@example.com', []);

describe('sections of the integrations page', () => {
  it('no required platform: no section', () => {
    expect(pageSections([], [own], [fromAnna], () => null)).toEqual([]);
  });

  it.each([
    // name, required, owned, shared, selected, expected section
    [
      'an unknown platform id is headed in capitals',
      ['hubspot'],
      [],
      [],
      null,
      { heading: 'HUBSPOT', choices: [], sharedCard: null, own: null, addLabel: 'Add API Key' },
    ],
    [
      'own key and a share: the choice list and the own-key card, no shared card',
      ['kevra'],
      [own],
      [fromAnna, openAiShare],
      own,
      { heading: 'KEVRA', choices: [own, fromAnna], selectedId: 'own', sharedCard: null, own, addLabel: null },
    ],
    [
      'two shares: the choice list and the card of the selected share',
      ['kevra'],
      [],
      [fromAnna, fromBen],
      fromBen,
      {
        choices: [fromAnna, fromBen],
        selectedId: 'ben',
        sharedCard: { record: fromBen, scopes: ['projects'] },
        own: null,
        addLabel: 'Add My Own API Key',
      },
    ],
    [
      'two shares, nothing selected: the card of the first share',
      ['kevra'],
      [],
      [fromAnna, fromBen],
      null,
      { selectedId: null, sharedCard: { record: fromAnna, scopes: ['events', 'deals'] } },
    ],
    [
      'one share: only the shared card and the add button',
      ['kevra'],
      [],
      [fromAnna],
      fromAnna,
      {
        choices: [],
        sharedCard: { record: fromAnna, scopes: ['events', 'deals'] },
        own: null,
        addLabel: 'Add My Own API Key',
      },
    ],
    [
      'a share without scopes has an empty scope row',
      ['openai'],
      [],
      [openAiShare],
      null,
      { heading: 'OpenAI', sharedCard: { record: openAiShare, scopes: [] } },
    ],
    [
      'a stale own selection is not shown as a share',
      ['kevra'],
      [],
      [fromAnna],
      own,
      { sharedCard: { record: fromAnna, scopes: ['events', 'deals'] } },
    ],
  ])('%s', (_name, required, owned, shared, selected, expected) => {
    const [section] = pageSections(
      required as string[],
      owned as IntegrationRecord[],
      shared as IntegrationRecord[],
      () => selected as IntegrationRecord | null,
    );
    expect(section).toMatchObject(expected as object);
  });

  it('keeps the order of the required platforms', () => {
    const sections = pageSections(['openai', 'kevra'], [own], [openAiShare], () => null);
    expect(sections.map((section) => section.heading)).toEqual(['OpenAI', 'KEVRA']);
  });
});
