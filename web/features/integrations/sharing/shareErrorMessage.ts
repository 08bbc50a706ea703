// The wording the share panel shows for a failed share or revocation.
export function shareErrorMessage(error: unknown): string {
  if (!(error instanceof Error)) return 'Failed to create share';
  const message = error.message.toLowerCase();
  const duplicate = message.includes('duplicate key') || message.includes('unique constraint');
  if (duplicate && message.includes('integration_shares_unique_share')) {
    return 'Unable to create share. Please refresh and try again';
  }
  if (duplicate) return 'This share already exists';
  if (message.includes('permission denied') || message.includes('access denied')) {
    return 'You do not have permission to share this integration';
  }
  if (message.includes('not found')) return 'Integration not found';
  if (message.includes('network') || message.includes('fetch')) {
    return 'Network error. Please check your connection and try again';
  }
  if (message.includes('error') || message.includes('failed')) return 'Unable to share integration. Please try again';
  return error.message;
}
