import { PlusIcon } from '@heroicons/react/24/outline';
import { cn } from '../../../ui/cn';
import { AddKeyForm } from './AddKeyForm';
import { ChoiceList } from './ChoiceList';
import { OwnKeyCard } from './OwnKeyCard';
import type { SectionLayout } from './sectionLayout';
import { SharedCard } from './SharedCard';
import type { IntegrationsPageModel } from './useIntegrationsPage';

export interface PlatformSectionProps {
  layout: SectionLayout;
  page: IntegrationsPageModel;
  appName: string;
  lightMode: boolean;
  requiredScopes?: string[];
  showScopeSelector?: boolean;
}

export function PlatformSection({
  layout,
  page,
  appName,
  lightMode,
  requiredScopes,
  showScopeSelector,
}: PlatformSectionProps) {
  const { platform, own } = layout;
  return (
    <section data-platform={platform} className="flex flex-col gap-4">
      <h2 className={cn('text-base font-extrabold', lightMode ? 'text-gray-900' : 'text-zinc-100')}>
        {layout.heading}
      </h2>
      {layout.choices.length > 0 && (
        <ChoiceList
          choices={layout.choices}
          selectedId={layout.selectedId}
          onChoose={(record) => page.choose(platform, record)}
          lightMode={lightMode}
        />
      )}
      {layout.sharedCard && <SharedCard {...layout.sharedCard} lightMode={lightMode} />}
      {own && (
        <OwnKeyCard
          record={own}
          appName={appName}
          lightMode={lightMode}
          editing={page.editingId === own.id}
          editKey={page.editKey}
          onEditKeyChange={page.setEditKey}
          busy={page.busy}
          armed={page.armedDeleteId === own.id}
          onEdit={() => page.startEdit(own.id)}
          onCancelEdit={page.cancelEdit}
          onSave={() => void page.saveKey(own.id)}
          onDelete={() => void page.clickDelete(own.id)}
          shareExpanded={page.expandedShareId === own.id}
          onToggleShare={() => page.toggleSharePanel(own.id)}
          requiredScopes={requiredScopes}
          showScopeSelector={showScopeSelector}
        />
      )}
      {!own &&
        (page.addingPlatform === platform ? (
          <AddKeyForm
            value={page.newKey}
            onChange={page.setNewKey}
            busy={page.busy}
            onAdd={() => void page.addKey(platform)}
            onCancel={page.closeAddForm}
            lightMode={lightMode}
          />
        ) : (
          <div>
            <button
              type="button"
              onClick={() => page.openAddForm(platform)}
              className={cn(
                'flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-xs font-medium text-white',
                lightMode ? 'hover:bg-blue-700' : 'hover:bg-blue-500',
              )}
            >
              <PlusIcon className="h-4 w-4" />
              {layout.addLabel}
            </button>
          </div>
        ))}
    </section>
  );
}
