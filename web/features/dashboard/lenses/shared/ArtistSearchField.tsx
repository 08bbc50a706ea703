'use client';

import { SearchField } from './SearchField';

export function ArtistSearchField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return <SearchField value={value} onChange={onChange} placeholder="Search artist" clearLabel="Clear search" />;
}
