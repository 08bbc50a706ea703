import { dashboardScenario } from '../support/dashboard-scenario';
import { desktopDriver } from '../support/page-driver';

// The lens dashboard in the desktop window; the reload restarts the
// application on the same home, so the lens list comes back from its store file.
dashboardScenario('the lens dashboard in the desktop window', desktopDriver);
