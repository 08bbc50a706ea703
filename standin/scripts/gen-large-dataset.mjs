#!/usr/bin/env node
// Writes a large KEVRA dataset for benchmarks: EVENTS events over the twelve months that end
// with the current one, with their deals, artists and venues. Dates are absolute (no shift), so
// generate it right before the run that uses it. Not committed.
//
// usage: node standin/scripts/gen-large-dataset.mjs <output.json> [events=24000]
import { writeFileSync } from 'node:fs';

const [out, countArg] = process.argv.slice(2);
if (!out) {
  console.error('usage: gen-large-dataset.mjs <output.json> [events]');
  process.exit(2);
}
const EVENTS = Number(countArg ?? 24000);
if (!Number.isInteger(EVENTS) || EVENTS < 20000) {
  console.error('events must be an integer of at least 20000');
  process.exit(2);
}

let seed = 4242;
const random = () => {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  return seed / 0x7fffffff;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const pad = (n) => String(n).padStart(2, '0');

const countries = [
  'Germany',
  'France',
  'Spain',
  'Italy',
  'United Kingdom',
  'Netherlands',
  'USA',
  'Canada',
  'Brazil',
  'Japan',
  'Australia',
  'South Africa',
  'Sweden',
  'Poland',
  'Mexico',
];
const projects = Array.from({ length: 120 }, (_, i) => ({
  id: i + 1,
  title: `Artist ${i + 1}`,
  archived: i % 17 === 0,
}));
const locations = Array.from({ length: 600 }, (_, i) => ({
  id: i + 1,
  title: `Venue ${i + 1}`,
  city: `City ${i % 90}`,
  country: countries[i % countries.length],
  latitude: Number((random() * 140 - 70).toFixed(4)),
  longitude: Number((random() * 340 - 170).toFixed(4)),
}));
const statuses = ['confirmed', 'option', 'interest', 'cancelled', 'Confirmed'];
const currencies = ['EUR', 'EUR', 'USD', 'GBP', 'CHF'];

const now = new Date();
const months = [];
for (let back = 11; back >= 0; back -= 1) {
  const d = new Date(now.getFullYear(), now.getMonth() - back, 1);
  months.push([d.getFullYear(), d.getMonth() + 1, new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate()]);
}

const events = [];
const deals = [];
for (let i = 0; i < EVENTS; i += 1) {
  const [y, m, days] = months[i % months.length];
  const fee = 1000 + Math.floor(random() * 40) * 250;
  deals.push({
    id: i + 1,
    currency: pick(currencies),
    fee,
    due_to_artist: Math.round(fee * 0.8),
    due_to_booker: Math.round(fee * 0.12),
    bookings_fee_percentage: 15,
    bookings_fee_type: pick(['exclusive', 'inclusive']),
  });
  events.push({
    id: i + 1,
    title: `Show ${i + 1}`,
    start: `${y}-${pad(m)}-${pad(1 + Math.floor(random() * days))}T${pad(18 + Math.floor(random() * 5))}:00:00`,
    status: pick(statuses),
    active: random() > 0.03,
    project: { id: pick(projects).id },
    deal: { id: i + 1 },
    location: { id: pick(locations).id },
  });
}

const data = {
  meta: { generator: 'standin/scripts/gen-large-dataset.mjs' },
  projects,
  events,
  deals,
  locations,
  contacts: [],
  contracts: [],
  invoices: [],
  advancing: [],
  travels: [],
};
writeFileSync(out, JSON.stringify(data));
console.log(`wrote ${out}: ${events.length} events over ${months.length} months`);
