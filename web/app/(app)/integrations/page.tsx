'use client';

export default function IntegrationsPage() {
  return (
    <main className="p-8 text-zinc-100">
      <h1 className="text-xl font-semibold">Integrations</h1>
    </main>
  );
}
