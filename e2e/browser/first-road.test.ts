import { firstRoadScenario } from '../support/first-road-scenario';
import { browserDriver } from '../support/page-driver';

// A new user's first road by keyboard in Chromium.
firstRoadScenario("a new user's first road by keyboard in Chromium", browserDriver);
