import { appWindow } from "../bridge";
import { Icon } from "../controls/Icon";
import { MusicButton } from "../music/MusicButton";
import { MusicCompact } from "../music/MusicCompact";
import { translate } from "../texts/translate";

// The frameless window's own title bar: the bar is the drag region, a double click on it
// toggles maximise, the folded music player and its note sit on the right (unless `music` is
// false), and the three round buttons minimise, maximise or restore, and close.
export function TitleBar({ clientMode, onFailure, music = true }: { clientMode: boolean; onFailure: () => void; music?: boolean }) {
  const startDragging = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    if (event.detail === 2) {
      appWindow.toggleMaximize().catch(onFailure);
      return;
    }
    appWindow.startDragging().catch(onFailure);
  };
  const buttons = [
    { name: "minimize", label: translate("Küçült"), act: appWindow.minimize },
    { name: "maximize", label: translate("Büyüt veya geri yükle"), act: appWindow.toggleMaximize },
    { name: "close", label: translate("Kapat"), act: appWindow.close },
  ];
  return (
    <header class="title-bar" onMouseDown={startDragging}>
      <span class="title-bar-title">{clientMode ? "ZClient · ZenvarLauncher" : "ZenvarLauncher"}</span>
      {music && (
        <div class="title-bar-music">
          <MusicCompact />
          <MusicButton />
        </div>
      )}
      <div class="window-buttons">
        {buttons.map((button) => (
          <button
            key={button.name}
            type="button"
            class={`window-button ${button.name}`}
            aria-label={button.label}
            title={button.label}
            onClick={() => button.act().catch(onFailure)}
          >
            <Icon name={button.name} />
          </button>
        ))}
      </div>
    </header>
  );
}
