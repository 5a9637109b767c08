import type { ModPlan } from "../bridge";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

// A mod plan as the player confirms it: each file to fetch, said as the chosen mod or a required
// dependency, each one already installed, and the plan's warnings.
export function ModPlanList({ plan, class: listClass }: { plan: ModPlan; class: string }) {
  return (
    <>
      <ul class={listClass}>
        {plan.entries.map((entry) => (
          <li key={`get-${entry.project_id}`}>
            {entry.filename} · {translate(entry.user_selected ? "Seçtiğin mod" : "Zorunlu bağımlılık")}
          </li>
        ))}
        {plan.installed.map((entry) => (
          <li key={`have-${entry.project_id}`} class="mod-plan-installed">
            {entry.filename} {translate("· Kurulu (yeniden indirilmez)")}
          </li>
        ))}
      </ul>
      {plan.warnings.map((warning, index) => (
        <p key={index} class="mod-warning">
          {translateNative(warning)}
        </p>
      ))}
    </>
  );
}
