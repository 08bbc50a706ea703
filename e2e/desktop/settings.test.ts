import { desktopDriver } from '../support/page-driver';
import { settingsScenario } from '../support/settings-scenario';

// The settings page in the desktop window, with the Updates card and the
// reset of all local data.
settingsScenario('the settings page in the desktop window', desktopDriver);
