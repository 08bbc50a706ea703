import { browserDriver } from '../support/page-driver';
import { signInScenario } from '../support/sign-in-scenario';

// A new user's road in a plain browser, where no key can be saved without the
// desktop shell.
signInScenario('sign-in in a plain browser', browserDriver);
