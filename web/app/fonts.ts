import localFont from 'next/font/local';

export const geistSans = localFont({
  src: './fonts/Geist-Variable.woff2',
  variable: '--font-geist-sans',
  weight: '100 900',
  display: 'swap',
  fallback: ['Arial'],
});

export const geistMono = localFont({
  src: './fonts/GeistMono-Variable.woff2',
  variable: '--font-geist-mono',
  weight: '100 900',
  display: 'swap',
  fallback: ['Arial'],
});

export const inriaSerif = localFont({
  src: [
    { path: './fonts/inria-serif-latin-400-normal.woff2', weight: '400', style: 'normal' },
    { path: './fonts/inria-serif-latin-ext-400-normal.woff2', weight: '400', style: 'normal' },
    { path: './fonts/inria-serif-latin-700-normal.woff2', weight: '700', style: 'normal' },
    { path: './fonts/inria-serif-latin-ext-700-normal.woff2', weight: '700', style: 'normal' },
  ],
  variable: '--font-inria-serif',
  display: 'swap',
  fallback: ['Times New Roman'],
});

export const anonymousPro = localFont({
  src: './fonts/anonymous-pro-latin-400-normal.woff2',
  variable: '--font-anonymous-pro',
  weight: '400',
  display: 'swap',
  fallback: ['Arial'],
});

export const blackHanSans = localFont({
  src: './fonts/black-han-sans-latin-400-normal.woff2',
  variable: '--font-black-han-sans',
  weight: '400',
  display: 'swap',
  fallback: ['Arial'],
});

export const fontVariables = [geistSans, geistMono, inriaSerif, anonymousPro, blackHanSans]
  .map((font) => font.variable)
  .join(' ');
