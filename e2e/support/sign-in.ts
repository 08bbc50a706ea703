import { accountRest } from './account-rest';
import { page as pageScript } from './desktop-app';
import type { PageDriver } from './page-driver';
import type { Standin } from './standin';

// Runs page scripts: the desktop window, a page driver, or a Chromium page
// through `pageScripts`.
export type PageScripts = Pick<PageDriver, 'run' | 'waitFor'>;

// The screens of the sign-in, each met once its field can take input.
export type SignInStep = 'email' | 'terms' | 'code';

export interface SignInOptions {
  // A new address: the terms are accepted on the way.
  newUser?: boolean;
  // Called on each screen, for a screenshot or a check of it.
  atStep?: (step: SignInStep) => Promise<void>;
}

const SESSION_TOKEN = `return JSON.parse(localStorage.getItem('central_auth_session')).access_token`;
const TIMEOUT_MS = 30_000;

// Signs in through the sign-in screen with the mailed code, from the email
// step to the dashboard's address.
export async function signIn(
  page: PageScripts,
  standin: Standin,
  email: string,
  { newUser = false, atStep }: SignInOptions = {},
): Promise<void> {
  await page.waitFor(
    `const field = document.querySelector('input[type=email]'); return !!field && !field.disabled;`,
    TIMEOUT_MS,
  );
  await page.run(pageScript.fill('input[type=email]', email));
  await atStep?.('email');
  await page.waitFor(pageScript.clickButton('Continue'));
  if (newUser) {
    // The box can be ticked only once the terms have been revealed, and the
    // account created only once it is ticked.
    await page.waitFor(`const box = document.querySelector('input[type=checkbox]'); return !!box && !box.disabled;`);
    await atStep?.('terms');
    if (await page.run(pageScript.clickButton('Create account')))
      throw new Error('"Create account" took a click before the terms were accepted');
    await page.run(`document.querySelector('input[type=checkbox]').click(); return true;`);
    await page.waitFor(pageScript.clickButton('Create account'));
  }
  await page.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Code character 1'`);
  await atStep?.('code');
  await page.run(pageScript.fill('[aria-label="Code character 1"]', await standin.latestCode(email)));
  // A full code may be sent by itself; else "Verify code" sends it.
  await page.waitFor(
    `if (location.pathname === '/dashboard/') return true; ${pageScript.clickButton('Verify code').replace('return true;', 'return false;')}`,
    TIMEOUT_MS,
  );
}

// An existing account with one active KEVRA integration, so the access gate
// opens straight after sign-in.
export async function seedUserWithKevra(standin: Standin, email: string): Promise<string> {
  const seeded = await standin.control('POST', 'seed', { users: [{ email }] });
  const id: string = seeded.users[0].id;
  await standin.control('POST', 'seed', {
    rows: {
      integrations: [
        {
          user_id: id,
          integration_type: 'api_key',
          integration_platform: 'kevra',
          api_key: 'ciphertext',
          is_active: true,
        },
      ],
    },
  });
  return id;
}

// The signed-in user's access token, as the page holds it.
export const sessionToken = (page: PageScripts) => page.run<string>(SESSION_TOKEN);

// A KEVRA row for the signed-in user, made through the account service's
// REST interface with the user's own token (a key can be saved from the page
// only in the desktop shell); answers the row's id.
export async function addKevraRow(page: PageScripts, standin: Standin): Promise<string> {
  const token = await sessionToken(page);
  const rest = accountRest(standin);
  const { id } = await rest.get(token, '/auth/v1/user');
  const [row] = await rest.post(token, '/rest/v1/integrations', {
    user_id: id,
    integration_type: 'api_key',
    integration_platform: 'kevra',
    api_key: 'stored-elsewhere',
    is_active: true,
  });
  return row.id;
}

// Moves to a protected route through the sidebar, as the user does: the
// page is created anew, the frame and its update banner stay.
export async function goTo(page: PageScripts, path: string, text = ''): Promise<void> {
  const link = `aside nav a[href^="${path.replace(/\/$/, '')}"]`;
  await page.waitFor(
    `const link = document.querySelector('${link}'); if (!link) return false; link.click(); return true;`,
    TIMEOUT_MS,
  );
  await page.waitFor(
    `return location.pathname === ${JSON.stringify(path)} && document.body.innerText.includes(${JSON.stringify(text)})`,
    TIMEOUT_MS,
  );
}
