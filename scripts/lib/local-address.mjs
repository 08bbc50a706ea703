// Used by release.sh: refuses an address setting that leads to this machine.
//
//   node scripts/lib/local-address.mjs NAME VALUE [NAME VALUE ...]
//
// Each VALUE is a URL or a host[:port]. Its host is read as the web view and
// libcurl read it (the WHATWG URL parser, which turns 2130706433, 0x7f000001
// or 0 into dotted addresses) and then resolved with getaddrinfo, as the
// program will. A loopback, unspecified or link-local address, in any
// spelling, or a name of this machine, refuses the setting: the first one
// found is printed and the exit status is 1. A name that does not resolve
// here is not refused: where it leads is not known.
import { lookup } from 'node:dns/promises';
import { BlockList, isIP } from 'node:net';

const LOCAL_NAMES = new Set([
  'localhost',
  'localhost.localdomain',
  'localhost6',
  'localhost6.localdomain6',
  'ip6-localhost',
  'ip6-loopback',
]);

const local = new BlockList();
for (const [network, prefix] of [
  ['127.0.0.0', 8], // loopback
  ['0.0.0.0', 8], // unspecified: "this host"
  ['169.254.0.0', 16], // link-local
]) {
  local.addSubnet(network, prefix, 'ipv4');
}
for (const [network, prefix] of [
  ['::1', 128], // loopback
  ['::', 128], // unspecified
  ['fe80::', 10], // link-local
]) {
  local.addSubnet(network, prefix, 'ipv6');
}

function isLocalAddress(address) {
  const family = isIP(address);
  if (family === 4) return local.check(address, 'ipv4');
  if (family !== 6) return false;
  if (local.check(address, 'ipv6')) return true;
  const words = expandIpv6(address);
  if (words.slice(0, 5).every((word) => word === 0) && words[5] === 0xffff) {
    return local.check(`${words[6] >> 8}.${words[6] & 0xff}.${words[7] >> 8}.${words[7] & 0xff}`, 'ipv4');
  }
  return false;
}

// The eight 16-bit words of an IPv6 address, a dotted IPv4 tail included.
function expandIpv6(address) {
  let text = address.toLowerCase();
  const dotted = /(\d+)\.(\d+)\.(\d+)\.(\d+)$/.exec(text);
  if (dotted) {
    const [a, b, c, d] = dotted.slice(1).map(Number);
    text = `${text.slice(0, dotted.index)}${((a << 8) | b).toString(16)}:${((c << 8) | d).toString(16)}`;
  }
  const [head, tail] = text.includes('::') ? text.split('::') : [text, undefined];
  const left = head ? head.split(':') : [];
  const right = tail ? tail.split(':') : [];
  const missing = tail === undefined ? 0 : 8 - left.length - right.length;
  return [...left, ...Array(missing).fill('0'), ...right].map((word) => parseInt(word, 16));
}

// The host of a URL or of a host[:port], as the URL parser normalises it;
// undefined when the value is not an address.
function hostOf(value) {
  try {
    const { hostname } = new URL(value.includes('://') ? value : `https://${value}`);
    return hostname.replace(/^\[(.*)\]$/, '$1');
  } catch {
    return undefined;
  }
}

async function refusal(name, value) {
  const host = hostOf(value);
  if (!host) return `the setting ${name} is not an address (${value})`;
  const bare = host.toLowerCase().replace(/\.+$/, '');
  if (LOCAL_NAMES.has(bare) || bare.endsWith('.localhost')) {
    return `the setting ${name} points at this machine (${value} names it)`;
  }
  let addresses;
  try {
    addresses = isIP(host) ? [host] : (await lookup(host, { all: true, verbatim: true })).map((a) => a.address);
  } catch {
    return undefined;
  }
  const found = addresses.find(isLocalAddress);
  return found && `the setting ${name} points at this machine (${value} is ${found})`;
}

const pairs = process.argv.slice(2);
for (let i = 0; i + 1 < pairs.length; i += 2) {
  const refused = await refusal(pairs[i], pairs[i + 1]);
  if (refused) {
    console.log(refused);
    process.exit(1);
  }
}
