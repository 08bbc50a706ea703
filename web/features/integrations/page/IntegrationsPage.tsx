'use client';

import { cn } from '../../../ui/cn';
import { Spinner } from '../../../ui/Spinner';
import { PlatformSection } from './PlatformSection';
import { pageSections } from './sectionLayout';
import { useIntegrationsPage } from './useIntegrationsPage';

export interface IntegrationsPageProps {
  appName: string;
  lightMode?: boolean;
  requiredScopes?: string[];
  showScopeSelector?: boolean;
}

// One section per required platform: choose which integration to use, add,
// replace or delete the own key, and share it.
export function IntegrationsPage({
  appName,
  lightMode = false,
  requiredScopes,
  showScopeSelector,
}: IntegrationsPageProps) {
  const page = useIntegrationsPage();
  const { ownedIntegrations, sharedIntegrations, loading } = page.lists;

  if (loading && ownedIntegrations.length === 0 && sharedIntegrations.length === 0) {
    return (
      <div className="flex h-full w-full items-center justify-center">
        <Spinner lightMode={lightMode} />
      </div>
    );
  }

  const sections = pageSections(
    page.requiredIntegrations,
    ownedIntegrations,
    sharedIntegrations,
    page.getSelectedIntegration,
  );
  return (
    <div className="scrollbar-hide h-full w-full overflow-y-auto px-8 pt-20 pb-12">
      <div className="mx-auto w-full max-w-4xl">
        <header className="mb-12 flex flex-col gap-2">
          <h1 className={cn('text-3xl font-extrabold tracking-tight', lightMode ? 'text-gray-900' : 'text-zinc-100')}>
            Integrations
          </h1>
          <p
            className={cn('text-sm', lightMode ? 'text-gray-600' : 'text-zinc-400')}
          >{`Manage your API keys for ${appName}.`}</p>
        </header>
        <div className="flex flex-col gap-8">
          {sections.map((layout) => (
            <PlatformSection
              key={layout.platform}
              layout={layout}
              page={page}
              appName={appName}
              lightMode={lightMode}
              requiredScopes={requiredScopes}
              showScopeSelector={showScopeSelector}
            />
          ))}
        </div>
        {page.error && (
          <div
            role="alert"
            className={cn(
              'mt-8 rounded-lg border p-4 text-sm',
              lightMode ? 'border-red-200 bg-red-50 text-red-700' : 'border-red-500/20 bg-red-500/10 text-red-400',
            )}
          >
            {page.error}
          </div>
        )}
      </div>
    </div>
  );
}
