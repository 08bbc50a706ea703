'use client';

export default function SettingsPage() {
  return (
    <main className="p-8 text-zinc-100">
      <h1 className="text-xl font-semibold">Settings</h1>
    </main>
  );
}
