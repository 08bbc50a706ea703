import { SHARED_BUILD_SETTINGS } from '@/lib/settings';

// The settings this export was built with, for the native build that embeds it.
export const dynamic = 'force-static';

export function GET() {
  return Response.json(SHARED_BUILD_SETTINGS);
}
