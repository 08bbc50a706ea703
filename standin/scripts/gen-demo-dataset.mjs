#!/usr/bin/env node
// Writes the demo KEVRA dataset (standin/data/demo-dataset.json) deterministically.
//
// Dates are written around BASE_MONTH. meta.shift tells the stand-in to move every event and
// travel date on or after SHIFT_SINCE by the months between BASE_MONTH and the current month
// when it loads the file, so "previous, current and next month" always hold data. The fixed
// months before SHIFT_SINCE never move: FIXED_BUSY_MONTH needs three pages of 200 events and
// FIXED_EMPTY_MONTH has none.
//
// usage: node standin/scripts/gen-demo-dataset.mjs [output.json]
import { writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const BASE_MONTH = '2025-06';
const SHIFT_SINCE = '2024-07-01';
const FIXED_BUSY_MONTH = '2024-03';
const FIXED_EMPTY_MONTH = '2024-04';
const BUSY_MONTH_EVENTS = 450;

// mulberry32: a small seeded generator, so every run writes the same file.
function rng(seed) {
  return () => {
    seed |= 0;
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = rng(20250601);
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
const pad = (n) => String(n).padStart(2, '0');

function addMonths(ym, delta) {
  const [y, m] = ym.split('-').map(Number);
  const total = y * 12 + (m - 1) + delta;
  return `${Math.floor(total / 12)}-${pad((total % 12) + 1)}`;
}
const daysIn = (ym) => {
  const [y, m] = ym.split('-').map(Number);
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
};
const at = (ym, day, hour = 20, minute = 0) => `${ym}-${pad(day)}T${pad(hour)}:${pad(minute)}:00`;

// Artists. One archived, one without `archived`, one without a title.
const projects = [
  { id: 1, title: 'Aurora Vale', archived: false },
  { id: 2, title: 'The Night Ferries', archived: false },
  { id: 3, title: 'Mika Sol', archived: false },
  { id: 4, title: 'Granite Choir', archived: false },
  { id: 5, title: 'Luz Delgado', archived: false },
  { id: 6, title: 'Paper Comets', archived: false },
  { id: 7, title: 'Old Harbour Trio', archived: true },
  { id: 8, title: 'Nova Reyes' },
  { id: 9, archived: false },
  { id: 10, title: 'Kite Theory', archived: false },
];
const activeProjects = [1, 2, 3, 4, 5, 6, 9, 10];

// Venues on every continent, with country spellings that collapse and every coordinate form.
const locations = [
  { id: 1, title: 'Columbiahalle', city: 'Berlin', country: 'Germany', latitude: 52.4839, longitude: 13.3887 },
  { id: 2, title: 'Gruenspan', city: 'Hamburg', country: ' Germany', latitude: '53.5497', longitude: '9.9601' },
  { id: 3, title: 'Tonhalle', city: 'München', country: 'Deutschland', latitude: 48.1468, longitude: 11.5384 },
  { id: 4, title: 'Bowery Ballroom', city: 'New York', country: 'USA', latitude: 40.7204, longitude: -73.9934 },
  {
    id: 5,
    title: 'The Fillmore',
    city: 'San Francisco',
    country: 'United States',
    latitude: '37.7840',
    longitude: '-122.4330',
  },
  { id: 6, title: 'La Cigale', city: 'Paris', country: 'France', latitude: 48.8823, longitude: 2.3404 },
  { id: 7, title: 'Paradiso', city: 'Amsterdam', country: 'Netherlands', latitude: 52.3622, longitude: 4.8838 },
  {
    id: 8,
    title: 'O2 Academy Brixton',
    city: 'London',
    country: 'United Kingdom',
    latitude: 51.4652,
    longitude: -0.1149,
  },
  { id: 9, title: 'Sala Apolo', city: 'Barcelona', country: 'Spain', latitude: 41.3745, longitude: 2.1695 },
  { id: 10, title: 'Fabrique', city: 'Milano', country: 'Italy', latitude: 45.4537, longitude: 9.2314 },
  { id: 11, title: 'Liquid Room', city: 'Tokyo', country: 'Japan', latitude: 35.6496, longitude: 139.7104 },
  { id: 12, title: 'Rolling Hall', city: 'Seoul', country: 'South Korea', latitude: 37.5509, longitude: 126.9216 },
  { id: 13, title: 'Metro Theatre', city: 'Sydney', country: 'Australia', latitude: -33.8757, longitude: 151.2069 },
  { id: 14, title: 'Powerstation', city: 'Auckland', country: 'New Zealand', latitude: -36.8618, longitude: 174.7572 },
  {
    id: 15,
    title: 'Teatro Vorterix',
    city: 'Buenos Aires',
    country: 'Argentina',
    latitude: -34.5925,
    longitude: -58.4466,
  },
  { id: 16, title: 'Audio Club', city: 'São Paulo', country: 'Brazil', latitude: -23.5265, longitude: -46.6791 },
  {
    id: 17,
    title: 'The Bioscope',
    city: 'Johannesburg',
    country: 'South Africa',
    latitude: -26.2041,
    longitude: 28.0473,
  },
  { id: 18, title: 'Alliance Française', city: 'Nairobi', country: 'Kenya', latitude: -1.2864, longitude: 36.8172 },
  { id: 19, title: 'Danforth Music Hall', city: 'Toronto', country: 'Canada', latitude: 43.6763, longitude: -79.3571 },
  {
    id: 20,
    title: 'Foro Indie Rocks',
    city: 'Ciudad de México',
    country: 'Mexico',
    latitude: 19.4126,
    longitude: -99.1636,
  },
  {
    id: 21,
    title: 'McMurdo Galley',
    city: 'McMurdo Station',
    country: 'Antarctica',
    latitude: -77.8419,
    longitude: 166.6863,
  },
  { id: 22, title: 'Secret Garden Stage', city: 'Unknown', country: 'Sweden', latitude: 0, longitude: 0 },
  { id: 23, title: 'Warehouse Without Pin', city: 'Oslo', country: 'Norway', latitude: '', longitude: '' },
  { id: 24, title: 'Typo Venue', city: 'Kraków', country: 'Poland', latitude: '50.06N', longitude: 'nineteen' },
  { id: 25, title: 'Nameless Room', city: 'Vienna', country: '', latitude: 48.2082, longitude: 16.3738 },
  { id: 26, title: 'Blue Frog', city: 'Mumbai', country: 'India', latitude: 19.0177, longitude: 72.8301 },
  { id: 27, title: 'Esplanade Annexe', city: 'Singapore', country: 'Singapore', latitude: 1.2897, longitude: 103.8554 },
  { id: 28, title: 'Fabrik Zürich', city: 'Zürich', country: 'Switzerland', latitude: 47.3899, longitude: 8.5157 },
];
const mappedLocations = locations.map((l) => l.id);

// Deals: the money forms and commission types the analytics must survive.
const currencies = ['EUR', 'EUR', 'EUR', 'USD', 'GBP', 'CHF', 'SEK', 'JPY', 'usd', undefined, 'KES'];
const feeTypes = ['exclusive', 'inclusive', 'Exclusive', undefined];
const deals = [];
function makeDeal(overrides = {}) {
  const id = deals.length + 1;
  const fee = between(8, 60) * 250;
  const deal = {
    id,
    currency: pick(currencies),
    fee,
    due_to_artist: Math.round(fee * 0.8),
    due_to_booker: Math.round(fee * 0.12),
    ticket_price: between(15, 60),
    ticket_price_gross: between(18, 72),
    venue_costs: between(0, 3) * 500,
    bookings_fee_percentage: pick([10, 12, 15, 20]),
    bookings_fee_type: pick(feeTypes),
    bookings_fee_vat: 19,
    commission_amount: Math.round(fee * 0.15),
    withholding_tax: 0,
    ...overrides,
  };
  for (const key of Object.keys(deal)) if (deal[key] === undefined) delete deal[key];
  deals.push(deal);
  return id;
}

const statuses = [
  'confirmed',
  'Confirmed',
  'CONFIRMED',
  'option',
  'Option',
  'interest',
  'Interest',
  'cancelled',
  'Cancelled',
  'canceled',
  'declined',
  'Declined',
  'pending',
  '',
];
const events = [];
function makeEvent(start, overrides = {}) {
  const event = {
    id: events.length + 1,
    title: `Show ${events.length + 1}`,
    start,
    status: pick(statuses.slice(0, 9)),
    active: true,
    project: { id: pick(activeProjects) },
    deal: { id: makeDeal() },
    location: { id: pick(mappedLocations) },
    ...overrides,
  };
  for (const key of Object.keys(event)) if (event[key] === undefined) delete event[key];
  events.push(event);
  return event;
}

// Fixed past months.
for (let i = 0; i < 6; i += 1) makeEvent(at('2024-02', 3 + i * 4));
for (let i = 0; i < BUSY_MONTH_EVENTS; i += 1) {
  makeEvent(at(FIXED_BUSY_MONTH, 1 + (i % daysIn(FIXED_BUSY_MONTH)), 18 + (i % 5), (i * 7) % 60));
}
// FIXED_EMPTY_MONTH deliberately has no events; its neighbours do.
for (let i = 0; i < 5; i += 1) makeEvent(at('2024-05', 2 + i * 5));
// Month edges of the busy month, in local time.
makeEvent(`${FIXED_BUSY_MONTH}-01T00:00:00`, { title: 'First minute of the month' });
makeEvent(`${FIXED_BUSY_MONTH}-${daysIn(FIXED_BUSY_MONTH)}T23:59:59`, { title: 'Last second of the month' });

// Moving months: a year before the base month up to the month after it.
const CURRENT = BASE_MONTH;
for (let delta = -11; delta <= 1; delta += 1) {
  const ym = addMonths(BASE_MONTH, delta);
  const count = delta === 0 ? 30 : between(12, 24);
  for (let i = 0; i < count; i += 1) makeEvent(at(ym, between(1, daysIn(ym)), between(18, 22)));
}

// Every edge case lands in the current month, where the default dashboard looks.
const edge = (title, day, overrides) => makeEvent(at(CURRENT, day), { title, ...overrides });
statuses.forEach((status, i) => edge(`Status "${status}"`, 1 + i, { status }));
edge('Status missing', 16, { status: undefined });
edge('Inactive show', 5, { active: false });
edge('Inactive cancelled show', 6, { active: false, status: 'cancelled' });
edge('No deal', 7, { deal: undefined });
edge('No project', 8, { project: undefined });
edge('No location', 9, { location: undefined });
edge('Project id as text', 10, { project: { id: '5' } });
edge('Archived artist', 11, { project: { id: 7 } });
edge('Artist without archived flag', 12, { project: { id: 8 } });
edge('Artist without title', 13, { project: { id: 9 } });
edge('Location not in the dataset', 14, { location: { id: 999 } });
edge('Deal not in the dataset', 15, { deal: { id: 99999 } });
edge('Deal in USD as numbers', 17, {
  deal: { id: makeDeal({ currency: 'USD', fee: 10000, due_to_artist: 8000, due_to_booker: 1200 }) },
});
edge('Deal in GBP as texts', 18, {
  deal: {
    id: makeDeal({
      currency: 'GBP',
      fee: '8500',
      due_to_artist: '7000.50',
      due_to_booker: '900',
      ticket_price_gross: '35',
    }),
  },
});
edge('Deal in lower-case usd', 19, { deal: { id: makeDeal({ currency: 'usd', fee: 4000 }) } });
edge('Deal in a currency without rate', 20, {
  deal: { id: makeDeal({ currency: 'KES', fee: 900000, due_to_artist: 700000, due_to_booker: 90000 }) },
});
edge('Deal without currency', 21, { deal: { id: makeDeal({ currency: undefined, fee: 3000 }) } });
edge('Deal with missing members', 22, {
  deal: { id: makeDeal({ due_to_artist: undefined, due_to_booker: undefined, bookings_fee_percentage: undefined }) },
});
edge('Deal with negative members', 23, {
  deal: { id: makeDeal({ due_to_artist: -500, due_to_booker: -100, fee: -600 }) },
});
edge('Exclusive commission', 24, {
  deal: {
    id: makeDeal({
      currency: 'EUR',
      fee: 10000,
      due_to_booker: 2000,
      bookings_fee_percentage: 15,
      bookings_fee_type: 'exclusive',
    }),
  },
});
edge('Inclusive commission', 25, {
  deal: {
    id: makeDeal({
      currency: 'EUR',
      fee: 10000,
      due_to_booker: 2000,
      bookings_fee_percentage: 15,
      bookings_fee_type: 'inclusive',
    }),
  },
});
edge('Commission type missing', 26, {
  deal: {
    id: makeDeal({
      currency: 'EUR',
      fee: 10000,
      due_to_booker: 2000,
      bookings_fee_percentage: 15,
      bookings_fee_type: undefined,
    }),
  },
});
edge('Amounts as text with junk', 27, {
  deal: { id: makeDeal({ currency: 'EUR', fee: '12000 EUR', due_to_artist: ' 9000', due_to_booker: 'n/a' }) },
});
// Two shows share one deal; the country lens counts it twice.
const shared = makeDeal({ currency: 'EUR', fee: 5000 });
edge('Shared deal, first show', 3, { deal: { id: shared } });
edge('Shared deal, second show', 4, { deal: { id: shared } });
// Zone-qualified starts, kept mid-month so no time zone moves them across a month boundary.
edge('Start in UTC', 15, { start: `${CURRENT}-15T12:00:00Z` });
edge('Start with offset', 15, { start: `${CURRENT}-15T14:00:00+02:00` });
// Every venue appears at least once this month.
locations.forEach((l, i) => edge(`Tour stop ${l.city || l.id}`, 1 + (i % 28), { location: { id: l.id } }));

const contacts = [
  { id: 1, first_name: 'Ines', last_name: 'Park', email: 'ines@example.com', company: 'Columbiahalle' },
  { id: 2, first_name: 'Tomás', last_name: 'Ruiz', email: 'tomas@example.com', company: 'Sala Apolo' },
  { id: 3, first_name: 'Yuki', last_name: 'Mori', phone: '+81 3 0000 0000' },
];
const contracts = [
  { id: 1, event_id: events[0].id, status: 'signed', signed_at: '2024-01-20' },
  { id: 2, event_id: events[10].id, status: 'sent' },
];
const invoices = [
  { id: 1, deal_id: 1, number: 'INV-2024-001', amount: 1500, currency: 'EUR', status: 'paid', date: '2024-02-01' },
  { id: 2, deal_id: 2, number: 'INV-2024-002', amount: '2200.00', currency: 'USD', status: 'open', date: '2024-03-05' },
  { id: 3, deal_id: 3, number: 'INV-2024-003', amount: 900, currency: 'GBP', status: 'overdue', date: '2024-03-12' },
];
const advancing = [
  { id: 1, event_id: events[1].id, load_in: '16:00', soundcheck: '17:30', doors: '19:30' },
  { id: 2, event_id: events[2].id, load_in: '15:00', notes: 'Parking behind the venue' },
];
const travels = [
  { id: 1, project_id: 1, project: { id: 1 }, type: 'flight', departure: at(CURRENT, 2, 9), from: 'BER', to: 'LHR' },
  {
    id: 2,
    project_id: 2,
    project: { id: 2 },
    type: 'train',
    departure: at(CURRENT, 6, 11),
    from: 'Paris',
    to: 'Amsterdam',
  },
  {
    id: 3,
    project_id: 1,
    project: { id: 1 },
    type: 'flight',
    departure: at(addMonths(CURRENT, 1), 3, 7),
    from: 'LHR',
    to: 'JFK',
  },
  {
    id: 4,
    project_id: 3,
    project: { id: 3 },
    type: 'bus',
    departure: at('2024-03', 10, 8),
    from: 'Berlin',
    to: 'Hamburg',
  },
];

const dataset = {
  meta: {
    generator: 'standin/scripts/gen-demo-dataset.mjs',
    fixed_busy_month: FIXED_BUSY_MONTH,
    fixed_empty_month: FIXED_EMPTY_MONTH,
    shift: { base_month: BASE_MONTH, since: SHIFT_SINCE, fields: { events: ['start'], travels: ['departure'] } },
  },
  projects,
  events,
  deals,
  locations,
  contacts,
  contracts,
  invoices,
  advancing,
  travels,
};

// One record a line: small diffs when the generator changes.
function toText(data) {
  const parts = Object.entries(data).map(([key, value]) => {
    const body = Array.isArray(value)
      ? `[\n${value.map((r) => `  ${JSON.stringify(r)}`).join(',\n')}\n ]`
      : JSON.stringify(value);
    return ` ${JSON.stringify(key)}: ${body}`;
  });
  return `{\n${parts.join(',\n')}\n}\n`;
}

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? `${here}/../data/demo-dataset.json`);
writeFileSync(out, toText(dataset));
console.log(`wrote ${out}: ${events.length} events, ${deals.length} deals`);
