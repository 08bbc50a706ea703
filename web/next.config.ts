import type { NextConfig } from 'next';

// Build settings written into the bundle when they are set; lib/settings.ts
// holds the defaults that reach the local stand-in.
const BUILD_SETTINGS = [
  'ACCOUNT_SERVICE_URL',
  'ACCOUNT_SERVICE_PUBLIC_KEY',
  'APP_UUID',
  'TERMS_URL',
  'PRIVACY_URL',
  'KEVRA_API_HOST',
  'AI_API_HOST',
];

const nextConfig: NextConfig = {
  env: Object.fromEntries(
    BUILD_SETTINGS.filter((name) => process.env[name]).map((name) => [name, process.env[name] as string]),
  ),
  output: 'export',
  trailingSlash: true,
  // A release builds its own export beside the development one.
  distDir: process.env.VELTRANO_EXPORT_DIR ?? '../out',
  // A fixed build identifier keeps the export's bytes the same for the same
  // sources; without one each build draws its own.
  generateBuildId: async () => process.env.VELTRANO_BUILD_ID ?? null,
  images: { unoptimized: true },
  reactStrictMode: true,
};

export default nextConfig;
