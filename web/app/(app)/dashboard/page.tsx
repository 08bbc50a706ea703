'use client';

export default function DashboardPage() {
  return (
    <main className="p-8 text-zinc-100">
      <h1 className="text-xl font-semibold">Dashboard</h1>
    </main>
  );
}
