import type { DownloadProgress } from './types';

// A release that announces no size gives a total of 0.
export function startedProgress(contentLength: number | undefined): DownloadProgress {
  return { downloaded: 0, total: contentLength ?? 0 };
}

// The count never passes the announced size, whatever the chunks add up to.
export function progressAfterChunk(progress: DownloadProgress | null, chunkLength: number): DownloadProgress | null {
  if (!progress) return null;
  return { ...progress, downloaded: Math.min(progress.downloaded + chunkLength, progress.total) };
}

export function finishedProgress(progress: DownloadProgress | null): DownloadProgress | null {
  return progress && { ...progress, downloaded: progress.total };
}

// Percent received, or null when the size is unknown.
export function percentComplete(progress: DownloadProgress): number | null {
  if (progress.total <= 0) return null;
  return (progress.downloaded / progress.total) * 100;
}
