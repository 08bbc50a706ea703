// The contract table read at run time, for tests that hold a side of the
// bridge to it: whether a value has a command's argument or result type, and
// a value of any type to answer with.
import contract from '../../contract/shell-commands.json';

type Type = string | Type[] | { [key: string]: Type };

interface CommandEntry {
  args: Record<string, Type>;
  result: Type;
  errors?: string[];
}

const commands = contract.commands as unknown as Record<string, CommandEntry>;

export const contractCommands = (): string[] => Object.keys(commands);

export const hasCommand = (command: string): boolean => Object.hasOwn(commands, command);

// The codes a failure of `command` may carry.
export function errorCodes(command: string): string[] {
  return [...contract.commonErrors, ...(commands[command]?.errors ?? [])];
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function nameFits(name: string, value: unknown): boolean {
  if (name.endsWith('[]')) return Array.isArray(value) && value.every((item) => nameFits(name.slice(0, -2), item));
  switch (name) {
    case 'string':
      return typeof value === 'string';
    case 'integer':
      return Number.isInteger(value);
    case 'number':
      return typeof value === 'number';
    case 'boolean':
      return typeof value === 'boolean';
    case 'null':
      return value === null;
    case 'json':
      return value !== undefined;
    default:
      throw new Error(`the contract names an unknown type: ${name}`);
  }
}

// Why `value` is not of `type` (at `path`), or null when it is.
export function mismatch(value: unknown, type: Type, path = 'value'): string | null {
  const shown = () => `${path} is ${JSON.stringify(value) ?? String(value)}, not ${JSON.stringify(type)}`;
  if (typeof type === 'string') return type.split('|').some((name) => nameFits(name, value)) ? null : shown();
  if (Array.isArray(type)) {
    if (!Array.isArray(value) || value.length !== type.length) return shown();
    for (let i = 0; i < type.length; i++) {
      const inner = mismatch(value[i], type[i], `${path}[${i}]`);
      if (inner) return inner;
    }
    return null;
  }
  if ('listOf' in type) {
    if (!Array.isArray(value)) return shown();
    for (let i = 0; i < value.length; i++) {
      const inner = mismatch(value[i], type.listOf, `${path}[${i}]`);
      if (inner) return inner;
    }
    return null;
  }
  if ('oneOf' in type) {
    const choices = type.oneOf as Type[];
    return choices.some((choice) => mismatch(value, choice, path) === null) ? null : shown();
  }
  if (!isObject(value)) return shown();
  const fields = Object.entries(type).map(([key, fieldType]) => ({
    name: key.replace(/\?$/, ''),
    optional: key.endsWith('?'),
    fieldType,
  }));
  for (const key of Object.keys(value)) {
    if (!fields.some((field) => field.name === key) && value[key] !== undefined)
      return `${path}.${key} is not in the contract`;
  }
  for (const { name, optional, fieldType } of fields) {
    if (value[name] === undefined) {
      if (optional) continue;
      return `${path}.${name} is missing`;
    }
    const inner = mismatch(value[name], fieldType, `${path}.${name}`);
    if (inner) return inner;
  }
  return null;
}

export const argsMismatch = (command: string, args: unknown): string | null =>
  mismatch(args ?? {}, commands[command].args, `${command} args`);

export const resultMismatch = (command: string, result: unknown): string | null =>
  mismatch(result, commands[command].result, `${command} result`);

// A value of `type`: the first of each choice, lists empty.
export function sampleOf(type: Type): unknown {
  if (typeof type === 'string') {
    const name = type.split('|')[0];
    if (name.endsWith('[]')) return [];
    return { string: '', integer: 1, number: 1, boolean: false, null: null, json: null }[name];
  }
  if (Array.isArray(type)) return type.map(sampleOf);
  if ('listOf' in type) return [];
  if ('oneOf' in type) return sampleOf((type.oneOf as Type[])[0]);
  return Object.fromEntries(
    Object.entries(type)
      .filter(([key]) => !key.endsWith('?'))
      .map(([key, fieldType]) => [key, sampleOf(fieldType)]),
  );
}

export const sampleResult = (command: string): unknown => sampleOf(commands[command].result);
