'use client';

import { useEffect, useState } from 'react';
import { getMember, type MemberRecord } from '../../lib/app-config/app-config';

export interface MemberState {
  member: MemberRecord | null;
  memberLoading: boolean;
}

interface MemberRead {
  userId: string;
  member: MemberRecord | null;
}

// The signed-in user's member record, read for every user. It is loading
// until a read for this very user has ended, so a new user never shows the
// previous one's record, nor a moment without any. A read that fails or
// finds no row ends with no member rather than loading for ever.
export function useMemberRecord(userId: string | null): MemberState {
  const [read, setRead] = useState<MemberRead | null>(null);

  useEffect(() => {
    if (!userId) return;
    let active = true;
    (async () => {
      let member: MemberRecord | null = null;
      try {
        const { data, error } = await getMember(userId);
        if (error) console.error('Failed to fetch member:', error);
        member = error ? null : data;
      } catch (failure) {
        console.error('Failed to fetch member:', failure);
      }
      if (active) setRead({ userId, member });
    })();
    return () => {
      active = false;
    };
  }, [userId]);

  if (!userId) return { member: null, memberLoading: false };
  if (read?.userId !== userId) return { member: null, memberLoading: true };
  return { member: read.member, memberLoading: false };
}
