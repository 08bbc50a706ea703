import { desktopDriver } from '../support/page-driver';
import { signInScenario } from '../support/sign-in-scenario';

// A new user's road in the desktop window, where the key is saved through the
// native services and the dashboard opens inside the window's frame.
signInScenario('the road from sign-in to the dashboard in the desktop window', desktopDriver);
