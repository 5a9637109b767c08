import { appWindow } from "../bridge";

// The frameless window's own title bar: the bar is the drag region, a double click toggles
// maximise, and the three round buttons minimise, maximise or restore, and close.
export function TitleBar({ onFailure }: { onFailure: (text: string) => void }) {
  const failed = () => onFailure("Pencere işlemi tamamlanamadı.");
  const startDragging = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    if (event.detail === 2) {
      appWindow.toggleMaximize().catch(failed);
      return;
    }
    appWindow.startDragging().catch(failed);
  };
  return (
    <header class="title-bar" onMouseDown={startDragging}>
      <span class="title-bar-title">ZenvarLauncher</span>
      <div class="window-buttons">
        <button class="window-button minimize" aria-label="Küçült" title="Küçült" onClick={() => appWindow.minimize().catch(failed)} />
        <button
          class="window-button maximize"
          aria-label="Büyüt veya geri yükle"
          title="Büyüt veya geri yükle"
          onClick={() => appWindow.toggleMaximize().catch(failed)}
        />
        <button class="window-button close" aria-label="Kapat" title="Kapat" onClick={() => appWindow.close().catch(failed)} />
      </div>
    </header>
  );
}
