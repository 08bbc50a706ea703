import { describe, expect, it } from 'vitest';
import { gateView, shouldRedirectToSignIn, type GateInputs } from './gate-view';

const ready: GateInputs = {
  isInitializing: false,
  configLoading: false,
  integrationsLoading: false,
  hasUser: true,
  hasAllRequiredIntegrations: true,
};

describe('the access gate', () => {
  it.each<[string, Partial<GateInputs>, string]>([
    ['session still being restored', { isInitializing: true, hasUser: false }, 'waiting'],
    ['signed out', { hasUser: false }, 'waiting'],
    ['configuration loading', { configLoading: true }, 'waiting'],
    ['integrations loading', { integrationsLoading: true, hasAllRequiredIntegrations: false }, 'waiting'],
    ['a required integration missing', { hasAllRequiredIntegrations: false }, 'integrations-missing'],
    ['all present', {}, 'open'],
  ])('%s: %s', (_name, change, expected) => expect(gateView({ ...ready, ...change })).toBe(expected));

  it.each([
    [true, false, false],
    [false, false, true],
    [false, true, false],
  ])('initialising %s, user %s: redirect %s', (initialising, hasUser, expected) =>
    expect(shouldRedirectToSignIn(initialising, hasUser)).toBe(expected),
  );
});
