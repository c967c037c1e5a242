// The choices of the "Use a template or pipeline…" picker: library templates and the pipelines
// meant for questions (category "qa"), both filtered by the chosen category and sorted by name.

export interface PickerTemplate {
  id: string;
  name: string;
  categories: readonly string[];
}

export interface PickerPipeline {
  id: string;
  name: string;
  categories: readonly string[];
  steps: readonly unknown[];
}

export interface PickerOption {
  value: string;
  label: string;
  group: string;
}

export function stepCountText(n: number): string {
  return `${n} ${n === 1 ? 'step' : 'steps'}`;
}

function byName<T extends { name: string }>(list: readonly T[]): T[] {
  return [...list].sort((a, b) => a.name.localeCompare(b.name));
}

export function qaPipelines<P extends PickerPipeline>(pipelines: readonly P[]): P[] {
  return pipelines.filter((p) => p.categories.includes('qa'));
}

export function pickerOptions(
  templates: readonly PickerTemplate[],
  pipelines: readonly PickerPipeline[],
  category: string | null,
): PickerOption[] {
  const fits = (item: { categories: readonly string[] }) => category === null || item.categories.includes(category);
  return [
    ...byName(templates.filter(fits)).map((t) => ({ value: `tpl:${t.id}`, label: t.name, group: 'Templates' })),
    ...byName(qaPipelines(pipelines).filter(fits)).map((p) => ({
      value: `pipe:${p.id}`,
      label: `${p.name} (${stepCountText(p.steps.length)})`,
      group: 'Pipelines',
    })),
  ];
}

export function isReferralTemplate(t: PickerTemplate | null | undefined): boolean {
  return Boolean(t && t.categories.includes('referral'));
}
