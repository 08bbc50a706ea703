export interface GateInputs {
  isInitializing: boolean;
  configLoading: boolean;
  integrationsLoading: boolean;
  hasUser: boolean;
  hasAllRequiredIntegrations: boolean;
}

export type GateView = 'waiting' | 'integrations-missing' | 'open';

// What a protected route shows: the spinner cover while anything it depends
// on is loading (or nobody is signed in), the integrations dialog alone while
// a required platform is missing, else the page.
export function gateView(inputs: GateInputs): GateView {
  if (inputs.isInitializing || inputs.configLoading || inputs.integrationsLoading || !inputs.hasUser) return 'waiting';
  return inputs.hasAllRequiredIntegrations ? 'open' : 'integrations-missing';
}

// A signed-out user is sent to sign-in only once the session restore is over.
export function shouldRedirectToSignIn(isInitializing: boolean, hasUser: boolean): boolean {
  return !isInitializing && !hasUser;
}
