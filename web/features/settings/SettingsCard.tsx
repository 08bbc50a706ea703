import type { ReactNode } from 'react';
import { cn } from '../../ui/cn';
import type { SettingsPalette } from './palette';

export interface SettingsCardProps {
  title: string;
  palette: SettingsPalette;
  children: ReactNode;
  // Placed under the fields rather than spaced as one of them.
  footer?: ReactNode;
}

export function SettingsCard({ title, palette, children, footer }: SettingsCardProps) {
  return (
    <section aria-label={title} className={cn('rounded-lg p-6 shadow-lg', palette.card)}>
      <h2 className={cn('mb-6 text-base font-bold', palette.cardTitle)}>{title}</h2>
      <div className="flex flex-col gap-6">{children}</div>
      {footer}
    </section>
  );
}

export function SettingsField({
  label,
  palette,
  children,
}: {
  label: string;
  palette: SettingsPalette;
  children: ReactNode;
}) {
  return (
    <div className="flex flex-col gap-2">
      <span className={cn('text-xs font-medium', palette.label)}>{label}</span>
      <div className={cn('text-xs', palette.value)}>{children}</div>
    </div>
  );
}

// The red box of a failure or a question; the green one of a success.
export function NoticeBox({
  tone,
  palette,
  children,
}: {
  tone: 'error' | 'success';
  palette: SettingsPalette;
  children: ReactNode;
}) {
  return (
    <div
      role={tone === 'error' ? 'alert' : 'status'}
      className={cn(
        'rounded-lg p-4 text-sm',
        tone === 'error' ? cn(palette.errorBox, palette.errorText) : palette.successBox,
      )}
    >
      {children}
    </div>
  );
}

// What a field shows when its value could not be read.
export const NOT_AVAILABLE = 'Not available';

export const BUTTON_SHAPE = 'w-fit rounded-lg px-4 py-2.5 text-xs font-bold transition-colors focus:outline-none';
