export declare const CHROMIUM: string;
export declare function chromiumAppArgs(window: {
  url: string;
  profile: string;
  width: number;
  height: number;
}): string[];
