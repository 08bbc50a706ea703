// The outcome of a check: a newer release with its version, date and notes
// as the feed gives them, or none.
export interface UpdateInfo {
  shouldUpdate: boolean;
  version?: string;
  date?: string;
  body?: string;
  // With an update: false when this copy cannot install it itself.
  installable?: boolean;
}

// Bytes of the release archive received so far, out of its announced size.
export interface DownloadProgress {
  downloaded: number;
  total: number;
}

export type UpdateErrorCode = 'UPDATE_CHECK_FAILED' | 'NO_UPDATE_AVAILABLE' | 'UPDATE_INSTALL_FAILED';

export interface UpdateError {
  message: string;
  code: UpdateErrorCode;
}
