// A row of "integration_shares".
export interface IntegrationShare {
  id: string;
  integration_id: string;
  owner_user_id: string;
  shared_with_user_id: string;
  app_id: string;
  scopes: string[];
  expires_at: string | null;
  is_active: boolean;
  created_at: string;
}

// A row of "integration_invitations".
export interface IntegrationInvitation {
  id: string;
  integration_id: string;
  owner_user_id: string;
  shared_with_email: string;
  app_id: string;
  scopes: string[];
  expires_at: string | null;
  status: 'pending' | 'expired' | string;
  created_at: string;
}

export type ShareType = 'share' | 'invitation';

// One line of the share panel's list, built from either row.
export interface ShareEntry {
  id: string;
  integration_id: string;
  shared_with_email: string;
  app_id: string;
  scopes: string[];
  is_active: boolean;
  expires_at: string | null;
  created_at: string;
  status: 'active' | 'pending';
  type: ShareType;
}

export interface NewShare {
  userEmail: string;
  appId: string;
  scopes: string[];
  expiresAt?: string;
}

export interface ShareChanges {
  scopes?: string[];
  expiresAt?: string | null;
  isActive?: boolean;
}
