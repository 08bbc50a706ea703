import { ArrowRightIcon } from '@heroicons/react/24/outline';
import type { MemberRecord } from '../../lib/app-config/app-config';
import type { AuthUser } from '../../lib/auth/types';
import { cn } from '../../ui/cn';
import { formatLongDate } from './longDate';
import type { SettingsPalette } from './palette';
import { BUTTON_SHAPE, NOT_AVAILABLE, SettingsCard, SettingsField } from './SettingsCard';

export interface ProfileCardProps {
  user: AuthUser;
  member: MemberRecord | null;
  loggingOut: boolean;
  onLogOut: () => void;
  palette: SettingsPalette;
}

// A member record that could not be read leaves only its own date unknown.
export function ProfileCard({ user, member, loggingOut, onLogOut, palette }: ProfileCardProps) {
  const logOut = (
    <button
      type="button"
      onClick={onLogOut}
      disabled={loggingOut}
      className={cn(BUTTON_SHAPE, 'mt-2 flex items-center gap-2 disabled:opacity-50', palette.logOutButton)}
    >
      {loggingOut ? 'Logging out...' : 'Log Out'}
      <ArrowRightIcon className="h-4 w-4" />
    </button>
  );
  return (
    <SettingsCard title="Profile Information" palette={palette} footer={logOut}>
      <SettingsField label="Email" palette={palette}>
        {user.email}
      </SettingsField>
      <SettingsField label="User ID" palette={palette}>
        <span className={cn('font-mono', palette.userId)}>{user.id}</span>
      </SettingsField>
      <SettingsField label="Member Since" palette={palette}>
        {member?.created_at ? (
          formatLongDate(member.created_at)
        ) : (
          <span className={palette.faint}>{NOT_AVAILABLE}</span>
        )}
      </SettingsField>
    </SettingsCard>
  );
}
