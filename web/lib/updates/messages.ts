import { AppError } from '../errors/AppError';

export const DESKTOP_ONLY_MESSAGE = 'Updates are only available in the desktop app';
export const MISSING_VERSION_MESSAGE = 'Invalid update data: missing version';
export const CHECK_FAILED_MESSAGE = 'Failed to check for updates';
export const NO_UPDATE_MESSAGE = 'No update available to install';
export const DOWNLOAD_NOT_STARTED_MESSAGE = 'Download failed to start';
export const INSTALL_FAILED_MESSAGE = 'Failed to install update';
export const SIZE_ZERO_WARNING = 'Update size is 0, this might be an issue';
export const NOT_INSTALLABLE_MESSAGE =
  "This copy of Veltrano can't update itself where it is installed. If it was installed for all users, update it with your system's package manager.";

// The shell's rejection text is not shown to the user unless the shell marks
// it as a refusal meant for them (a release whose signature names another
// version, say); our own failures are Error objects whose message is meant
// for the user.
export function failureMessage(failure: unknown, fallback: string): string {
  if (failure instanceof AppError && failure.kind === 'shell') {
    return failure.code === 'update_refused' ? failure.message : fallback;
  }
  if (failure instanceof Error) return failure.message;
  return fallback;
}
