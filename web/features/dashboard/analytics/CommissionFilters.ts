import type { CommissionArtist, CommissionData, CommissionMonth } from './AgencyCommissionService';
import { compareLocale } from './localeOrder';

export interface FilteredCommissionData {
  months: CommissionMonth[];
  totalCommission: number;
  filteredTotalCommission: number;
  filteredEventsCount: number;
  maxCommission: number;
  allArtists: CommissionArtist[];
  allCountries: string[];
}

function matchesQuery(text: string, query: string): boolean {
  return text.toLowerCase().includes(query);
}

// What the commission lens works out from one fetch: pins narrow the figures
// without asking again, while the scale and the unfiltered total stay.
export class CommissionFilters {
  static filterCommissionData(
    data: CommissionData,
    pinnedProjectIds: readonly number[],
    pinnedCountries: readonly string[],
  ): FilteredCommissionData {
    const unchanged = {
      maxCommission: data.maxCommission,
      allArtists: data.allArtists,
      allCountries: data.allCountries,
    };
    if (pinnedProjectIds.length === 0 && pinnedCountries.length === 0) {
      return {
        months: data.months,
        totalCommission: data.totalCommission,
        filteredTotalCommission: data.totalCommission,
        filteredEventsCount: data.eventsCount,
        ...unchanged,
      };
    }

    const artists = new Set(pinnedProjectIds);
    const countries = new Set(pinnedCountries);
    const kept = data.eventDetails.filter(
      (detail) =>
        (artists.size === 0 || artists.has(detail.projectId)) &&
        (countries.size === 0 || countries.has(detail.country)),
    );
    const sums = new Map<string, { commission: number; eventCount: number }>();
    for (const detail of kept) {
      const sum = sums.get(detail.monthKey) ?? { commission: 0, eventCount: 0 };
      sums.set(detail.monthKey, sum);
      sum.commission += detail.commission;
      sum.eventCount += 1;
    }
    const months = data.months.map((month) => ({
      ...month,
      commission: sums.get(month.key)?.commission ?? 0,
      eventCount: sums.get(month.key)?.eventCount ?? 0,
    }));
    return {
      months,
      totalCommission: data.totalCommission,
      filteredTotalCommission: months.reduce((total, month) => total + month.commission, 0),
      filteredEventsCount: kept.length,
      ...unchanged,
    };
  }

  static filterArtists(artists: readonly CommissionArtist[], query: string): CommissionArtist[] {
    const wanted = query.trim().toLowerCase();
    return wanted === '' ? [...artists] : artists.filter((artist) => matchesQuery(artist.name, wanted));
  }

  static filterCountries(countries: readonly string[], query: string): string[] {
    const wanted = query.trim().toLowerCase();
    return wanted === '' ? [...countries] : countries.filter((country) => matchesQuery(country, wanted));
  }

  static sortArtists(artists: readonly CommissionArtist[]): CommissionArtist[] {
    return [...artists].sort((a, b) => compareLocale(a.name, b.name));
  }

  static sortCountries(countries: readonly string[]): string[] {
    return [...countries].sort(compareLocale);
  }

  // "M" for "Mar 2025".
  static getMonthInitial(label: string): string {
    const firstWord = label.trim().split(/\s+/)[0] ?? '';
    return (Array.from(firstWord)[0] ?? '').toUpperCase();
  }
}
