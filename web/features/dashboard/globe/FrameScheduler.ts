// Asks for display frames only while the picture can change and be seen.
// `drawFrame` is told whether something outside the loop changed the
// picture since the last frame, and answers whether it drew; a frame that
// drew asks for the next one, so an easing under way goes on, and the first
// frame that finds nothing to draw ends the chain until the next
// `invalidate`. While the canvas cannot be seen no frame is asked for; the
// change waits and is drawn when it can be seen again.
export class FrameScheduler {
  private pending: number | null = null;
  private changed = false;
  private visible = true;
  private stopped = false;

  constructor(private readonly drawFrame: (changed: boolean) => boolean) {}

  invalidate(): void {
    this.changed = true;
    this.request();
  }

  setVisible(visible: boolean): void {
    if (visible === this.visible) return;
    this.visible = visible;
    if (visible) this.invalidate();
    else this.cancel();
  }

  stop(): void {
    this.stopped = true;
    this.cancel();
  }

  private request(): void {
    if (this.pending !== null || !this.visible || this.stopped) return;
    this.pending = requestAnimationFrame(this.tick);
  }

  private cancel(): void {
    if (this.pending !== null) cancelAnimationFrame(this.pending);
    this.pending = null;
  }

  private readonly tick = (): void => {
    this.pending = null;
    const drew = this.drawFrame(this.changed);
    // Whatever was reported while the frame was worked out is in it.
    this.changed = false;
    if (drew) this.request();
  };
}
