import { page, type DesktopApp } from './desktop-app';
import type { Standin } from './standin';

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

// Signs an existing user in through the sign-in screen with the mailed code.
export async function signInInWindow(app: DesktopApp, standin: Standin, email: string): Promise<void> {
  await app.waitFor(page.hasText("What's your email?"), 30_000);
  await app.waitFor(`return !document.querySelector('input[type=email]').disabled`);
  await app.run(page.fill('input[type=email]', email));
  await app.waitFor(page.clickButton('Continue'));
  await app.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Code character 1'`);
  await app.run(page.fill('[aria-label="Code character 1"]', await standin.latestCode(email)));
  await app.waitFor(page.clickButton('Verify code'));
  await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
}

// Moves to a protected route through the sidebar, as the user does: the
// page is created anew, the frame and its update banner stay.
export async function goTo(app: DesktopApp, path: string, text = ''): Promise<void> {
  const link = `aside nav a[href^="${path.replace(/\/$/, '')}"]`;
  await app.waitFor(
    `const link = document.querySelector('${link}'); if (!link) return false; link.click(); return true;`,
    30_000,
  );
  await app.waitFor(
    `return location.pathname === ${JSON.stringify(path)} && document.body.innerText.includes(${JSON.stringify(text)})`,
    30_000,
  );
}
