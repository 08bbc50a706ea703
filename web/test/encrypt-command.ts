import { createCipheriv, createDecipheriv, hkdfSync, randomBytes } from 'node:crypto';

// The desktop shell's key encryption for jsdom tests, with the same format
// as the native command (which the window tests exercise for real):
// Base64(nonce | AES-256-GCM ciphertext | tag), key = HKDF-SHA256(salt, salt, version).
function keyFor(salt: string, version: string): Buffer {
  return Buffer.from(hkdfSync('sha256', salt, salt, version, 32));
}

export function encryptLikeTheShell(plain: string, salt: string, version: string): [string, string] {
  const nonce = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', keyFor(salt, version), nonce);
  const sealed = Buffer.concat([nonce, cipher.update(plain, 'utf8'), cipher.final(), cipher.getAuthTag()]);
  return [sealed.toString('base64'), version];
}

export function decryptStoredKey(encrypted: string, salt: string, version: string): string {
  const sealed = Buffer.from(encrypted, 'base64');
  const decipher = createDecipheriv('aes-256-gcm', keyFor(salt, version), sealed.subarray(0, 12));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(12, sealed.length - 16)), decipher.final()]).toString('utf8');
}
