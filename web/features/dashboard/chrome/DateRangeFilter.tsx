'use client';

import { useRef, useState, type KeyboardEvent } from 'react';
import { cn } from '@/ui/cn';
import { Field } from '@/ui/Field';
import { selectOnFocus } from '@/ui/selectOnFocus';
import {
  canSubmit,
  dateRangeMessage,
  EMPTY_FIELDS,
  enterAction,
  FIELD_MAX_LENGTH,
  fieldsFromDates,
  hasAnyText,
  nextField,
  sanitizeField,
  SIDE_FIELDS,
  submittedRange,
  type DateFieldName,
  type DateFields,
  type DateSide,
} from './dateFields';

export interface DateRangeFilterProps {
  startDate: string | null;
  endDate: string | null;
  onDateRangeChange: (start: string | null, end: string | null) => void;
  onClose: () => void;
}

const FIELD_PLACEHOLDERS: Record<DateFieldName, string> = {
  startDay: 'DD',
  startMonth: 'MM',
  startYear: 'YYYY',
  endDay: 'DD',
  endMonth: 'MM',
  endYear: 'YYYY',
};

const FIELD_LABELS: Record<DateFieldName, string> = {
  startDay: 'Start day',
  startMonth: 'Start month',
  startYear: 'Start year',
  endDay: 'End day',
  endMonth: 'End month',
  endYear: 'End year',
};

const ROWS: { side: DateSide; heading: string }[] = [
  { side: 'start', heading: 'Start date' },
  { side: 'end', heading: 'End date' },
];

const CAPTION = 'font-anon text-[10px] uppercase';
const BUTTON = 'rounded-md px-3 py-1.5 font-anon text-[10px] uppercase transition-colors';

export function DateRangeFilter({ startDate, endDate, onDateRangeChange, onClose }: DateRangeFilterProps) {
  const [fields, setFields] = useState<DateFields>(() => fieldsFromDates(startDate, endDate));
  const [shownDates, setShownDates] = useState({ startDate, endDate });
  const inputs = useRef<Partial<Record<DateFieldName, HTMLInputElement | null>>>({});

  // New dates from outside replace whatever was typed.
  if (shownDates.startDate !== startDate || shownDates.endDate !== endDate) {
    setShownDates({ startDate, endDate });
    setFields(fieldsFromDates(startDate, endDate));
  }

  const submitEnabled = canSubmit(fields);
  const message = dateRangeMessage(fields);
  const anyText = hasAnyText(fields);

  const change = (name: DateFieldName, raw: string) => {
    const value = sanitizeField(name, raw);
    setFields((previous) => ({ ...previous, [name]: value }));
    const next = nextField(name);
    if (value.length === FIELD_MAX_LENGTH[name] && next) inputs.current[next]?.focus();
  };

  const submit = () => {
    const { startDate: start, endDate: end } = submittedRange(fields);
    onDateRangeChange(start, end);
    onClose();
  };

  const resetOrClose = () => {
    if (anyText) {
      setFields(EMPTY_FIELDS);
      onDateRangeChange(null, null);
    }
    onClose();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const action = enterAction(fields);
    if (action.kind === 'submit') submit();
    else if (action.kind === 'focus') inputs.current[action.field]?.focus();
  };

  return (
    <div className="flex flex-col gap-3">
      {ROWS.map(({ side, heading }) => (
        <div key={side} className="flex flex-col gap-1">
          <span className={cn(CAPTION, 'text-zinc-400')}>{heading}</span>
          <div className="flex gap-2">
            {SIDE_FIELDS[side].map((name) => (
              <Field
                key={name}
                ref={(element) => {
                  inputs.current[name] = element;
                }}
                type="text"
                inputMode="numeric"
                aria-label={FIELD_LABELS[name]}
                placeholder={FIELD_PLACEHOLDERS[name]}
                maxLength={FIELD_MAX_LENGTH[name]}
                value={fields[name]}
                onChange={(event) => change(name, event.target.value)}
                onKeyDown={onKeyDown}
                // A field filled from the lens's dates is retyped, not appended to.
                {...selectOnFocus}
                className={cn('px-2 text-center', FIELD_MAX_LENGTH[name] === 4 ? 'w-20' : 'w-12')}
              />
            ))}
          </div>
        </div>
      ))}
      {message && <p className={cn(CAPTION, 'text-amber-300')}>{message}</p>}
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={submit}
          disabled={!submitEnabled}
          className={cn(
            BUTTON,
            'bg-white text-zinc-900 hover:bg-zinc-200 disabled:cursor-not-allowed disabled:opacity-50',
          )}
        >
          Submit
        </button>
        <button
          type="button"
          onClick={resetOrClose}
          className={cn(BUTTON, 'text-zinc-400 hover:bg-white/10 hover:text-white')}
        >
          {anyText ? 'Reset' : 'Close'}
        </button>
      </div>
    </div>
  );
}
