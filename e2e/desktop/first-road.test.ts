import { firstRoadScenario } from '../support/first-road-scenario';
import { desktopDriver } from '../support/page-driver';

// A new user's first road by keyboard in the desktop window.
firstRoadScenario("a new user's first road by keyboard in the desktop window", desktopDriver);
