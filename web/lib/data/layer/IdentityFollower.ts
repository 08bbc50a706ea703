export interface BindableService {
  setAuthContext(userId: string | null, appId?: string | null, ownerUserId?: string | null): void;
  clearCache(): void;
  clearDataCache(): void;
}

// A cache of data read under one identity.
export interface IdentityBoundCache {
  clearLocalCaches(): void;
}

export interface IdentityInput {
  userId: string | null;
  integrationsLoading: boolean;
  // Owner of the selected KEVRA integration; read only once the integrations have loaded.
  ownerUserId: () => string | null;
  appId: string;
}

// Follows the signed-in user and the owner of the selected KEVRA integration
// for the whole page: binds the data service to them and empties the attached
// data-layer caches when either changes. Every caller feeds the same follower,
// so a change is acted on once however many components ask for the service.
export class IdentityFollower {
  private userId: string | null = null;
  // Outlives a change of user: the next user's owner is compared with it.
  private ownerId: string | null = null;
  private readonly caches = new Set<IdentityBoundCache>();

  constructor(private readonly service: BindableService) {}

  // Returns the detach.
  attach(cache: IdentityBoundCache): () => void {
    this.caches.add(cache);
    return () => void this.caches.delete(cache);
  }

  follow(input: IdentityInput): void {
    if (input.userId !== this.userId) {
      // Sign-out or another user: the service forgets user, owner and rates.
      if (this.userId !== null) this.service.clearCache();
      this.clearCaches();
      this.userId = input.userId;
    }
    if (input.userId === null || input.integrationsLoading) return;
    const owner = input.ownerUserId();
    if (this.ownerId !== null && owner !== this.ownerId) {
      this.service.clearDataCache();
      this.clearCaches();
    }
    this.ownerId = owner;
    this.service.setAuthContext(input.userId, input.appId, owner);
  }

  private clearCaches(): void {
    for (const cache of this.caches) cache.clearLocalCaches();
  }
}

const followers = new WeakMap<BindableService, IdentityFollower>();

// The one follower of a service.
export function identityFollowerOf(service: BindableService): IdentityFollower {
  let follower = followers.get(service);
  if (!follower) {
    follower = new IdentityFollower(service);
    followers.set(service, follower);
  }
  return follower;
}
