import type { ReactNode } from 'react';

const NET_REVENUE_EXPLANATION = 'Calculated as due to artist + due to booker';

export interface LensHeadlineProps {
  heading: string;
  // The heading's type when not the caption's.
  headingClassName?: string;
  explanation?: string;
  // Shown at the right of the heading when given.
  eventsCount?: number;
  amount: string;
  // Lines under the amount.
  children?: ReactNode;
}

// A lens body's heading, its explanatory line and its headline amount.
export function LensHeadline({
  heading,
  headingClassName = 'font-anon text-xs',
  explanation = NET_REVENUE_EXPLANATION,
  eventsCount,
  amount,
  children,
}: LensHeadlineProps) {
  const caption = (
    <div className="flex flex-col gap-1">
      <h3 className={`${headingClassName} text-zinc-400 uppercase`}>{heading}</h3>
      <p className="font-mono text-[8px] text-zinc-400 uppercase">{explanation}</p>
    </div>
  );
  return (
    <div className="flex flex-col gap-2">
      {eventsCount === undefined ? (
        caption
      ) : (
        <div className="flex items-start justify-between">
          {caption}
          <span className="font-anon text-[10px] text-zinc-400 uppercase">{`${eventsCount} events`}</span>
        </div>
      )}
      <p className="amount-xl">{amount}</p>
      {children}
    </div>
  );
}
