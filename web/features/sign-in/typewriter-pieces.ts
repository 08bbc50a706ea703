// Runs of white space and runs of other characters, alternating, none empty.
export function typewriterPieces(text: string): string[] {
  return text.match(/\s+|\S+/g) ?? [];
}
