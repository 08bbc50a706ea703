import { integrationsScenario } from '../support/integrations-scenario';
import { browserDriver } from '../support/page-driver';

// Sharing a KEVRA key in a plain browser, where no key can be saved without
// the desktop shell; each person has a browser profile of their own.
integrationsScenario('sharing a KEVRA key in a plain browser', browserDriver);
