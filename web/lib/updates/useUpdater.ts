'use client';

import { useCallback, useRef, useState } from 'react';
import { useDesktop } from '../desktop/DesktopProvider';
import { relaunch } from '../desktop/process';
import { check, type DownloadEvent, type Update } from '../desktop/updater';
import { finishedProgress, progressAfterChunk, startedProgress } from './downloadProgress';
import {
  CHECK_FAILED_MESSAGE,
  DESKTOP_ONLY_MESSAGE,
  DOWNLOAD_NOT_STARTED_MESSAGE,
  failureMessage,
  INSTALL_FAILED_MESSAGE,
  MISSING_VERSION_MESSAGE,
  NO_UPDATE_MESSAGE,
  SIZE_ZERO_WARNING,
} from './messages';
import type { DownloadProgress, UpdateError, UpdateInfo } from './types';

export const RESTART_DELAY_MS = 1_000;

export interface UpdaterState {
  updateInfo: UpdateInfo | null;
  isChecking: boolean;
  isInstalling: boolean;
  downloadProgress: DownloadProgress | null;
  error: UpdateError | null;
  checkForUpdates: () => Promise<UpdateInfo | null>;
  installUpdateAndRestart: () => Promise<void>;
  clearError: () => void;
  clearUpdateInfo: () => void;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Check, download with progress, install and restart, through the shell's
// self-update service. Each use keeps its own state; callers keep a second
// call from starting while one runs.
export function useUpdater(): UpdaterState {
  const { isDesktop } = useDesktop();
  // Read when an operation runs, so the operations stay the same functions.
  const isDesktopRef = useRef(isDesktop);
  isDesktopRef.current = isDesktop;
  const pendingUpdate = useRef<Update | null>(null);

  const [updateInfo, setUpdateInfo] = useState<UpdateInfo | null>(null);
  const [isChecking, setIsChecking] = useState(false);
  const [isInstalling, setIsInstalling] = useState(false);
  const [downloadProgress, setDownloadProgress] = useState<DownloadProgress | null>(null);
  const [error, setError] = useState<UpdateError | null>(null);

  const checkForUpdates = useCallback(async (): Promise<UpdateInfo | null> => {
    setIsChecking(true);
    setUpdateInfo(null);
    pendingUpdate.current = null;
    setError(null);
    try {
      if (!isDesktopRef.current) throw new Error(DESKTOP_ONLY_MESSAGE);
      const update = await check();
      if (!update) {
        const upToDate: UpdateInfo = { shouldUpdate: false };
        setUpdateInfo(upToDate);
        return upToDate;
      }
      if (!update.version) throw new Error(MISSING_VERSION_MESSAGE);
      pendingUpdate.current = update;
      const available: UpdateInfo = {
        shouldUpdate: true,
        version: update.version,
        date: update.date,
        body: update.body,
        installable: update.installable,
      };
      setUpdateInfo(available);
      return available;
    } catch (failure) {
      console.error('Update check failed:', failure);
      setError({ message: failureMessage(failure, CHECK_FAILED_MESSAGE), code: 'UPDATE_CHECK_FAILED' });
      return null;
    } finally {
      setIsChecking(false);
    }
  }, []);

  const installUpdateAndRestart = useCallback(async () => {
    const update = pendingUpdate.current;
    if (!update) {
      setError({ message: NO_UPDATE_MESSAGE, code: 'NO_UPDATE_AVAILABLE' });
      return;
    }
    setIsInstalling(true);
    setDownloadProgress(null);
    setError(null);
    let started = false;
    const onEvent = (event: DownloadEvent) => {
      switch (event.event) {
        case 'Started': {
          started = true;
          const progress = startedProgress(event.data?.contentLength);
          if (progress.total === 0) console.warn(SIZE_ZERO_WARNING);
          setDownloadProgress(progress);
          break;
        }
        case 'Progress':
          setDownloadProgress((progress) => progressAfterChunk(progress, event.data.chunkLength));
          break;
        case 'Finished':
          setDownloadProgress(finishedProgress);
          break;
      }
    };
    try {
      await update.downloadAndInstall(onEvent);
      if (!started) throw new Error(DOWNLOAD_NOT_STARTED_MESSAGE);
      await wait(RESTART_DELAY_MS);
      await relaunch();
    } catch (failure) {
      console.error('Update installation failed:', failure);
      setError({ message: failureMessage(failure, INSTALL_FAILED_MESSAGE), code: 'UPDATE_INSTALL_FAILED' });
      setIsInstalling(false);
      setDownloadProgress(null);
      // A refused release is not offered again as it stands: the same
      // download would be refused the same way. A new check may offer it.
      pendingUpdate.current = null;
      setUpdateInfo(null);
    }
  }, []);

  const clearError = useCallback(() => setError(null), []);
  const clearUpdateInfo = useCallback(() => {
    setUpdateInfo(null);
    pendingUpdate.current = null;
  }, []);

  return {
    updateInfo,
    isChecking,
    isInstalling,
    downloadProgress,
    error,
    checkForUpdates,
    installUpdateAndRestart,
    clearError,
    clearUpdateInfo,
  };
}
