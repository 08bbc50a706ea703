'use client';

import Link from 'next/link';

export default function HomePage() {
  return (
    <main className="flex h-full flex-col items-center justify-center gap-4 text-zinc-100">
      <h1 className="text-2xl font-semibold">Veltrano</h1>
      <Link href="/dashboard" className="text-blue-400 underline">
        Dashboard
      </Link>
    </main>
  );
}
