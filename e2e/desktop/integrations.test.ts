import { integrationsScenario } from '../support/integrations-scenario';
import { desktopDriver } from '../support/page-driver';

// Sharing a KEVRA key in the desktop window, where keys are saved and
// replaced through the native services; each person has a home of their own.
integrationsScenario('sharing a KEVRA key in the desktop window', desktopDriver);
