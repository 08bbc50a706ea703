import type { Metadata, Viewport } from 'next';
import type { ReactNode } from 'react';
import { Providers } from './_components/Providers';
import { SidebarProvider } from './_components/SidebarProvider';
import { fontVariables } from './fonts';
import './globals.css';

export const metadata: Metadata = {
  title: 'Veltrano',
  description: 'AI-powered business dashboard for tour management',
  icons: { icon: [{ url: '/favicon.ico', sizes: '48x48', type: 'image/x-icon' }] },
};

export const viewport: Viewport = {
  width: 'device-width',
  initialScale: 1,
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en">
      <body className={`${fontVariables} antialiased h-screen`}>
        <div className="flex h-full flex-col overflow-hidden bg-zinc-900">
          <div className="flex-1 overflow-auto">
            <Providers>
              <SidebarProvider>{children}</SidebarProvider>
            </Providers>
          </div>
        </div>
      </body>
    </html>
  );
}
