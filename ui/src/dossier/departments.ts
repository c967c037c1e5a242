// The department tree of a company flattened into choices: a top-level department is its own
// value; a deeper one is "<parent value>/<name>", shown as "<parent value> / <name>".

export interface DepartmentNodeLike {
  name: string;
  children?: readonly DepartmentNodeLike[] | null;
}

export interface DepartmentChoice {
  value: string;
  label: string;
}

export function flattenDepartments(tree: readonly DepartmentNodeLike[]): DepartmentChoice[] {
  const out: DepartmentChoice[] = [];
  const walk = (nodes: readonly DepartmentNodeLike[], parent: string | null) => {
    for (const node of nodes) {
      const value = parent === null ? node.name : `${parent}/${node.name}`;
      out.push({ value, label: parent === null ? node.name : `${parent} / ${node.name}` });
      if (node.children && node.children.length > 0) walk(node.children, value);
    }
  };
  walk(tree, null);
  return out;
}
