// What one caller of useDataService last saw.
export interface BindingMemory {
  userId: string | null;
  ownerId: string | null;
}

export interface BindableService {
  setAuthContext(userId: string | null, appId?: string | null, ownerUserId?: string | null): void;
  clearCache(): void;
  clearDataCache(): void;
}

export interface BindingInput {
  userId: string | null;
  integrationsLoading: boolean;
  // Owner of the selected KEVRA integration; read only once the integrations have loaded.
  ownerUserId: () => string | null;
  appId: string;
}

// Binds the service to the signed-in user and the owner of the selected KEVRA
// integration. The owner last seen outlives a change of user.
export function bindDataService(service: BindableService, memory: BindingMemory, input: BindingInput): void {
  if (input.userId !== memory.userId) {
    if (memory.userId !== null) service.clearCache();
    memory.userId = input.userId;
  }
  if (input.userId === null || input.integrationsLoading) return;
  const owner = input.ownerUserId();
  if (memory.ownerId !== null && owner !== memory.ownerId) service.clearDataCache();
  memory.ownerId = owner;
  service.setAuthContext(input.userId, input.appId, owner);
}
