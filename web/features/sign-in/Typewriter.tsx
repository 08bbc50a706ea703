'use client';

import { useEffect, useMemo, useRef, useState } from 'react';
import { prefersReducedMotion } from '../../ui/reducedMotion';
import { typewriterPieces } from './typewriter-pieces';

export interface TypewriterProps {
  text: string;
  speed?: number;
  onComplete?: () => void;
  className?: string;
}

// Reveals a text piece by piece; hidden pieces keep their room so the
// paragraph does not reflow.
export function Typewriter({ text, speed = 30, onComplete, className = '' }: TypewriterProps) {
  const pieces = useMemo(() => typewriterPieces(text), [text]);
  const [shown, setShown] = useState(1);
  const [finished, setFinished] = useState(false);
  // With reduced motion the whole text shows at once, without the fade.
  const [instant, setInstant] = useState(false);
  const latestOnComplete = useRef(onComplete);
  latestOnComplete.current = onComplete;

  useEffect(() => {
    setFinished(false);
    if (prefersReducedMotion()) {
      setInstant(true);
      setShown(pieces.length);
      setFinished(true);
      return;
    }
    setShown(1);
    let count = 1;
    const timer = setInterval(() => {
      if (count < pieces.length) {
        count += 1;
        setShown(count);
      } else {
        clearInterval(timer);
        setFinished(true);
      }
    }, speed);
    return () => clearInterval(timer);
  }, [pieces, speed]);

  useEffect(() => {
    if (finished) latestOnComplete.current?.();
  }, [finished]);

  return (
    <p className={`whitespace-pre-line ${className}`.trim()}>
      {pieces.map((piece, index) => (
        <span
          key={index}
          className="opacity-0"
          style={
            index < shown
              ? instant
                ? { opacity: 1 }
                : { animation: 'typewriter-fade 0.4s ease-out forwards' }
              : undefined
          }
        >
          {piece}
        </span>
      ))}
    </p>
  );
}
