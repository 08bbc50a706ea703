// Reports whether the globe can be seen: its container inside the viewport
// (an intersection observer) and the page shown (not hidden or minimised).
// Where there is no intersection observer the container counts as in view.
// Until the observer's first report, which it makes right after it starts
// observing, the container counts as out of view: a globe below the fold
// draws nothing while the dashboard starts.
export class GlobeVisibility {
  private inViewport: boolean;
  private readonly observer: IntersectionObserver | null;

  constructor(
    container: Element,
    private readonly onChange: (visible: boolean) => void,
  ) {
    this.observer =
      typeof IntersectionObserver === 'undefined' ? null : new IntersectionObserver(this.handleIntersection);
    this.inViewport = this.observer === null;
    this.observer?.observe(container);
    document.addEventListener('visibilitychange', this.report);
  }

  get visible(): boolean {
    return this.inViewport && document.visibilityState !== 'hidden';
  }

  dispose(): void {
    this.observer?.disconnect();
    document.removeEventListener('visibilitychange', this.report);
  }

  private readonly handleIntersection = (entries: IntersectionObserverEntry[]): void => {
    const latest = entries.at(-1);
    if (!latest) return;
    this.inViewport = latest.isIntersecting;
    this.report();
  };

  private readonly report = (): void => {
    this.onChange(this.visible);
  };
}
