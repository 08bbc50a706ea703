import { identifier } from '../../native/config/app.json';

// Build settings of the front end. next.config.ts writes their values into
// the bundle at build time; the defaults reach the local stand-in.
// The desktop shell's HTTP scope admits the account service's address (the
// native build setting of the same name): the window sends its requests there.
export const ACCOUNT_SERVICE_URL = process.env.ACCOUNT_SERVICE_URL ?? 'http://127.0.0.1:18321';
// The public (anonymous-role) key is no secret: every page of the service's
// clients carries it. The default is the local stand-in's.
export const ACCOUNT_SERVICE_PUBLIC_KEY =
  process.env.ACCOUNT_SERVICE_PUBLIC_KEY ??
  'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6InZlbHRyYW5vbG9jYWxzdGFuZGluIiwicm9sZSI6ImFub24iLCJpYXQiOjE3MzU2ODk2MDAsImV4cCI6NDg5MTM2MzIwMH0.pCNkMjX_3v0E4lNYHH8iMsecN-lNNviAtXqeL1MNFhg';
export const APP_UUID = process.env.APP_UUID ?? '6f1c2a0e-5b7d-4c4e-9a53-2f0d8e1b7c91';
// Hosts of the two key-validation requests; the desktop shell's HTTP scope
// admits exactly these (the native build settings of the same names).
export const KEVRA_API_HOST = process.env.KEVRA_API_HOST ?? '127.0.0.1:18330';
export const AI_API_HOST = process.env.AI_API_HOST ?? '127.0.0.1:18331';
export const TERMS_URL = process.env.TERMS_URL ?? 'https://tirvo.ai/veltrano/terms';
export const PRIVACY_URL = process.env.PRIVACY_URL ?? 'https://tirvo.ai/veltrano/privacy';

// The application identifier: the bundle identifier and the key by which the
// account service returns this application's configuration. The native
// configuration is its one source.
export const APP_IDENTIFIER: string = identifier;
export const APP_NAME = 'Veltrano';

// The settings the native build shares with this one, as this build resolved
// them. The export carries them (shared-settings.json), and the native build
// takes its own from there, so the two cannot differ.
export const SHARED_BUILD_SETTINGS = {
  APP_IDENTIFIER,
  ACCOUNT_SERVICE_URL,
  ACCOUNT_SERVICE_PUBLIC_KEY,
  APP_UUID,
  KEVRA_API_HOST,
  AI_API_HOST,
};
