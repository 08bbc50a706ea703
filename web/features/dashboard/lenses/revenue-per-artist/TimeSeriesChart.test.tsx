import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { TimeSeriesChart } from './TimeSeriesChart';

const series = [
  { name: 'Ada', color: '#10b981', values: [100, 0, 50] },
  { name: 'Bram', color: '#3b82f6', values: [20, 40, 60] },
];
const labels = ['Mar 2025', 'Apr 2025', 'May 2025'];

describe('TimeSeriesChart', () => {
  it('gives each chart its own valid gradient id and fills its areas with it', () => {
    const { container } = render(
      <>
        <TimeSeriesChart labels={labels} series={series} maxValue={100} />
        <TimeSeriesChart labels={labels} series={series} maxValue={100} />
      </>,
    );
    const charts = [...container.querySelectorAll('svg')];
    const ids = charts.map((svg) => svg.querySelector('linearGradient')!.id);
    expect(new Set(ids).size).toBe(2);
    charts.forEach((svg, i) => {
      expect(ids[i]).toMatch(/^[A-Za-z0-9_-]+$/);
      const fills = [...svg.querySelectorAll('path[fill^="url"]')].map((path) => path.getAttribute('fill'));
      expect(fills).toEqual([`url(#${ids[i]})`, `url(#${ids[i]})`]);
    });
  });

  it('draws a single month as one point per series at x 28 with a bare move', () => {
    const { container } = render(
      <TimeSeriesChart
        labels={['Mar 2025']}
        series={series.map((s) => ({ ...s, values: [s.values[0]] }))}
        maxValue={100}
      />,
    );
    expect([...container.querySelectorAll('circle')].map((c) => c.getAttribute('cx'))).toEqual(['28', '28']);
    const lines = [...container.querySelectorAll('path[fill="none"]')].map((path) => path.getAttribute('d'));
    expect(lines).toEqual(['M 28 12', 'M 28 229.6']);
  });

  it('names each month by its first word under the plot', () => {
    const { container } = render(<TimeSeriesChart labels={labels} series={[]} maxValue={0} />);
    const texts = [...container.querySelectorAll('text')];
    expect(texts.map((t) => t.textContent)).toEqual(['Mar', 'Apr', 'May']);
    expect(texts[0]).toHaveAttribute('y', '306');
  });

  it('reports the point under the pointer and its leaving', () => {
    const onPointEnter = vi.fn();
    const onPointMove = vi.fn();
    const onPointLeave = vi.fn();
    const { container } = render(
      <TimeSeriesChart
        labels={labels}
        series={series}
        maxValue={100}
        onPointEnter={onPointEnter}
        onPointMove={onPointMove}
        onPointLeave={onPointLeave}
      />,
    );
    const bramApril = container.querySelectorAll('circle')[4];
    fireEvent.pointerEnter(bramApril);
    fireEvent.pointerMove(bramApril);
    fireEvent.pointerLeave(bramApril);
    expect(onPointEnter.mock.calls[0][1]).toEqual({ name: 'Bram', color: '#3b82f6', label: 'Apr 2025', value: 40 });
    expect(onPointMove).toHaveBeenCalledTimes(1);
    expect(onPointLeave).toHaveBeenCalledTimes(1);
  });

  it('is one tab stop whose arrow keys move between the points, each reporting its focus', () => {
    const onPointFocus = vi.fn();
    const onPointBlur = vi.fn();
    const { container } = render(
      <TimeSeriesChart
        labels={labels}
        series={series}
        maxValue={100}
        onPointFocus={onPointFocus}
        onPointBlur={onPointBlur}
      />,
    );
    const circles = () => [...container.querySelectorAll<SVGCircleElement>('circle[role=img]')];
    expect(circles().map((c) => c.getAttribute('tabindex'))).toEqual(['0', '-1', '-1', '-1', '-1', '-1']);
    act(() => circles()[0].focus());
    expect(onPointFocus.mock.calls.at(-1)![1]).toEqual({
      name: 'Ada',
      color: '#10b981',
      label: 'Mar 2025',
      value: 100,
    });
    for (const [key, name, label, amount] of [
      ['ArrowRight', 'Ada', 'Apr 2025', '€0'],
      ['ArrowDown', 'Bram', 'Apr 2025', '€40'],
      ['End', 'Bram', 'May 2025', '€60'],
      ['ArrowRight', 'Bram', 'May 2025', '€60'],
    ]) {
      fireEvent.keyDown(document.activeElement!, { key });
      expect(document.activeElement).toHaveAccessibleName(`${name}, ${label}: ${amount}`);
      expect(onPointFocus.mock.calls.at(-1)![1]).toMatchObject({ name, label });
    }
    expect(circles().filter((c) => c.getAttribute('tabindex') === '0')).toEqual([document.activeElement]);
    expect(onPointBlur).toHaveBeenCalled();
  });
});
