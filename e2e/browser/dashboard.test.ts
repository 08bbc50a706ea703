import { dashboardScenario } from '../support/dashboard-scenario';
import { browserDriver } from '../support/page-driver';

// The lens dashboard in a plain browser, where the lens list lives in local
// storage and the reload is the tab's.
dashboardScenario('the lens dashboard in Chromium', browserDriver);
