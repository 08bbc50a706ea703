'use client';

import { createContext, useContext } from 'react';
import type { LensFilters, LensInstance, LensState } from '../framework/types';
import type { InstanceView } from './scopeGating';

export interface LensManagementContextValue {
  lensInstances: LensInstance[];
  // The lens last added through the dialog, which takes the keyboard focus.
  addedInstanceId: string | null;
  // Why the list could not be stored while its save is being retried; null
  // while it is stored.
  layoutSaveError: string | null;
  isDialogOpen: boolean;
  addInstance: (typeId: string, title?: string, filters?: LensFilters) => void;
  removeInstance: (instanceId: string) => void;
  clearAllInstances: () => void;
  updateInstanceTitle: (instanceId: string, title: string) => void;
  updateInstanceFilters: (instanceId: string, filters: LensFilters) => void;
  updateInstanceState: (instanceId: string, state: LensState) => void;
  openDialog: () => void;
  closeDialog: () => void;
  getInstanceViews: () => InstanceView[];
}

export const LensManagementContext = createContext<LensManagementContextValue | null>(null);

export function useLensManagement(): LensManagementContextValue {
  const value = useContext(LensManagementContext);
  if (!value) throw new Error('useLensManagement must be used within LensManagementProvider');
  return value;
}
