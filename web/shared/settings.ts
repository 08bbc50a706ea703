// Build settings of the front end. next.config.ts writes their values into
// the bundle at build time; the defaults reach the local stand-in.
export const ACCOUNT_SERVICE_URL = process.env.ACCOUNT_SERVICE_URL ?? 'http://127.0.0.1:54321';
export const ACCOUNT_SERVICE_PUBLIC_KEY = process.env.ACCOUNT_SERVICE_PUBLIC_KEY ?? '';
export const APP_UUID = process.env.APP_UUID ?? '6f1c2a0e-5b7d-4c4e-9a53-2f0d8e1b7c91';
export const TERMS_URL = process.env.TERMS_URL ?? 'https://tirvo.ai/veltrano/terms';
export const PRIVACY_URL = process.env.PRIVACY_URL ?? 'https://tirvo.ai/veltrano/privacy';

// The application identifier: the bundle identifier and the key by which the
// account service returns this application's configuration.
export const APP_IDENTIFIER = 'ai.tirvo.veltrano';
export const APP_NAME = 'Veltrano';
