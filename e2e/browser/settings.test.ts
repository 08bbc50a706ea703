import { browserDriver } from '../support/page-driver';
import { settingsScenario } from '../support/settings-scenario';

// The settings page in a plain browser, where the Updates and Troubleshooting
// cards belong to the desktop application alone.
settingsScenario('the settings page in Chromium', browserDriver);
