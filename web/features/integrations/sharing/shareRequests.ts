import { centralAuthClient } from '../../../lib/auth/client';
import { serviceError } from '../../../lib/errors/AppError';
import type {
  IntegrationInvitation,
  IntegrationShare,
  NewShare,
  ShareChanges,
  ShareEntry,
  ShareType,
} from './shareTypes';

const TABLES: Record<ShareType, string> = { share: 'integration_shares', invitation: 'integration_invitations' };

async function recipientEmail(userId: string): Promise<string> {
  try {
    const { data, error } = await centralAuthClient.rpc('get_user_email', { p_user_id: userId });
    return !error && typeof data === 'string' && data ? data : 'Unknown';
  } catch {
    return 'Unknown';
  }
}

function newestFirst(a: ShareEntry, b: ShareEntry): number {
  // Texts break ties below a millisecond, which the service's timestamps carry.
  return Date.parse(b.created_at) - Date.parse(a.created_at) || b.created_at.localeCompare(a.created_at);
}

// Active shares and pending invitations of one integration for one
// application, newest first. Expired ones are still listed: expiry is shown,
// not filtered.
export async function fetchShareEntries(integrationId: string, appId: string): Promise<ShareEntry[]> {
  const shares = await centralAuthClient
    .from('integration_shares')
    .select('*')
    .eq('integration_id', integrationId)
    .eq('app_id', appId)
    .eq('is_active', true)
    .order('created_at', { ascending: false });
  if (shares.error) throw serviceError(shares.error).withMessage(`Failed to fetch shares: ${shares.error.message}`);

  const invitations = await centralAuthClient
    .from('integration_invitations')
    .select('*')
    .eq('integration_id', integrationId)
    .eq('app_id', appId)
    .eq('status', 'pending')
    .order('created_at', { ascending: false });
  if (invitations.error) {
    throw serviceError(invitations.error).withMessage(`Failed to fetch invitations: ${invitations.error.message}`);
  }

  const entries: ShareEntry[] = [];
  for (const share of shares.data as IntegrationShare[]) {
    entries.push({
      id: share.id,
      integration_id: share.integration_id,
      shared_with_email: await recipientEmail(share.shared_with_user_id),
      app_id: share.app_id,
      scopes: share.scopes ?? [],
      is_active: share.is_active,
      expires_at: share.expires_at,
      created_at: share.created_at,
      status: 'active',
      type: 'share',
    });
  }
  for (const invitation of invitations.data as IntegrationInvitation[]) {
    entries.push({
      id: invitation.id,
      integration_id: invitation.integration_id,
      shared_with_email: invitation.shared_with_email,
      app_id: invitation.app_id,
      scopes: invitation.scopes ?? [],
      is_active: true,
      expires_at: invitation.expires_at,
      created_at: invitation.created_at,
      status: 'pending',
      type: 'invitation',
    });
  }
  return entries.sort(newestFirst);
}

// Started without waiting: a notification that cannot be sent leaves the
// share or invitation standing.
function notify(body: { shareId: string } | { invitationId: string }, failureLine: string): void {
  centralAuthClient.functions
    .invoke('send-share-notification', { body })
    .then(({ error }) => {
      if (error) console.error(failureLine, error);
    })
    .catch((error) => console.error(failureLine, error));
}

async function registeredUserId(email: string): Promise<string | null> {
  try {
    const { data, error } = await centralAuthClient.rpc('check_user_by_email', { p_email: email });
    if (error || !Array.isArray(data) || data.length === 0) return null;
    const first = data[0] as { user_exists?: boolean; user_id?: string | null };
    return first.user_exists && first.user_id ? first.user_id : null;
  } catch {
    return null; // an unanswered look-up counts as an unregistered address
  }
}

async function existingRowId(table: string, filters: Record<string, string>, columns: string): Promise<string | null> {
  let query = centralAuthClient.from(table).select(columns);
  for (const [column, value] of Object.entries(filters)) query = query.eq(column, value);
  const { data, error } = await query.maybeSingle();
  return !error && data ? (data as unknown as { id: string }).id : null;
}

async function shareWithUser(ownerId: string, integrationId: string, sharedWith: string, share: NewShare) {
  const changes = {
    owner_user_id: ownerId,
    scopes: share.scopes,
    expires_at: share.expiresAt ?? null,
    is_active: true,
  };
  // One share per integration, user and application: a revoked one is reused.
  const existing = await existingRowId(
    'integration_shares',
    { integration_id: integrationId, shared_with_user_id: sharedWith, app_id: share.appId },
    'id, is_active',
  );
  const { data, error } = existing
    ? await centralAuthClient.from('integration_shares').update(changes).eq('id', existing).select().single()
    : await centralAuthClient
        .from('integration_shares')
        .insert({ ...changes, integration_id: integrationId, shared_with_user_id: sharedWith, app_id: share.appId })
        .select()
        .single();
  if (error) {
    throw serviceError(error).withMessage(
      `${existing ? 'Failed to reactivate share' : 'Failed to create share'}: ${error.message}`,
    );
  }
  notify({ shareId: (data as IntegrationShare).id }, 'Failed to send share notification email:');
}

async function inviteAddress(ownerId: string, integrationId: string, share: NewShare) {
  const changes = { owner_user_id: ownerId, scopes: share.scopes, expires_at: share.expiresAt ?? null };
  const existing = await existingRowId(
    'integration_invitations',
    { integration_id: integrationId, shared_with_email: share.userEmail, app_id: share.appId },
    'id, status',
  );
  // A new invitation takes the service's default status.
  const { data, error } = existing
    ? await centralAuthClient
        .from('integration_invitations')
        .update({ ...changes, status: 'pending' })
        .eq('id', existing)
        .select()
        .single()
    : await centralAuthClient
        .from('integration_invitations')
        .insert({ ...changes, integration_id: integrationId, shared_with_email: share.userEmail, app_id: share.appId })
        .select()
        .single();
  if (error) {
    throw serviceError(error).withMessage(
      `${existing ? 'Failed to reactivate invitation' : 'Failed to create invitation'}: ${error.message}`,
    );
  }
  notify({ invitationId: (data as IntegrationInvitation).id }, 'Failed to send invitation email:');
}

// Shares with a registered user, or invites the address as entered.
export async function createShareOrInvitation(ownerId: string, integrationId: string, share: NewShare): Promise<void> {
  const userId = await registeredUserId(share.userEmail);
  if (userId) {
    await shareWithUser(ownerId, integrationId, userId, share);
  } else {
    await inviteAddress(ownerId, integrationId, share);
  }
}

export async function updateShareRow(type: ShareType, id: string, appId: string, changes: ShareChanges): Promise<void> {
  const row: Record<string, unknown> = {};
  if (changes.scopes) row.scopes = changes.scopes;
  if (changes.expiresAt !== undefined) row.expires_at = changes.expiresAt;
  if (changes.isActive !== undefined) {
    if (type === 'share') row.is_active = changes.isActive;
    else row.status = changes.isActive ? 'pending' : 'expired';
  }
  const { error } = await centralAuthClient.from(TABLES[type]).update(row).eq('id', id).eq('app_id', appId);
  if (error) throw serviceError(error).withMessage(`Failed to update ${type}: ${error.message}`);
}

// Revoked rows stay in their table so that sharing again reactivates them.
export async function revokeShareRow(type: ShareType, id: string, appId: string): Promise<void> {
  const row = type === 'share' ? { is_active: false } : { status: 'expired' };
  const { error } = await centralAuthClient.from(TABLES[type]).update(row).eq('id', id).eq('app_id', appId);
  if (error) throw serviceError(error).withMessage(`Failed to revoke ${type}: ${error.message}`);
}
