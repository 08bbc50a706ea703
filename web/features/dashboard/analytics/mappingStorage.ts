// The name-mapping caches live in the web view's session storage, each
// mapping next to the list it was asked for. Storage that is missing, full or
// holds unreadable text counts as nothing stored and is never an error.

// Members map a raw or canonical name to its canonical country or continent.
export type NameMapping = Record<string, unknown>;

export interface StoredMapping {
  list: string[] | null;
  mapping: NameMapping | null;
}

export function isNameMapping(value: unknown): value is NameMapping {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function sessionStore(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

function readJson(key: string): unknown {
  try {
    const text = sessionStore()?.getItem(key);
    return text == null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

export function readStoredMapping(listKey: string, mappingKey: string): StoredMapping {
  const list = readJson(listKey);
  const mapping = readJson(mappingKey);
  return {
    list: Array.isArray(list) ? list : null,
    mapping: isNameMapping(mapping) ? mapping : null,
  };
}

// List first, then mapping. When the mapping cannot be written the new list
// is taken back, or it would pass the older mapping off as its own.
export function storeMapping(listKey: string, mappingKey: string, list: readonly string[], mapping: NameMapping): void {
  const store = sessionStore();
  if (!store) return;
  try {
    store.setItem(listKey, JSON.stringify(list));
  } catch {
    return;
  }
  try {
    store.setItem(mappingKey, JSON.stringify(mapping));
  } catch {
    try {
      store.removeItem(listKey);
    } catch {
      // nothing more to do: the next fetch asks again
    }
  }
}

export function sameList(stored: readonly unknown[] | null, list: readonly string[]): boolean {
  return stored !== null && stored.length === list.length && stored.every((name, index) => name === list[index]);
}
