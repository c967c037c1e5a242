// Tree operations of the department editor. Every operation works on a deep copy and leaves
// its input untouched.

import type { DepartmentNode } from '../../commands';

export type { DepartmentNode };

export type DepartmentPath = number[];

export function cloneDepartments(tree: DepartmentNode[]): DepartmentNode[] {
  return tree.map((n) => ({ name: n.name, children: cloneDepartments(n.children ?? []) }));
}

export function pathKey(path: DepartmentPath): string {
  return path.join('-');
}

function childrenOf(tree: DepartmentNode[], parentPath: DepartmentPath): DepartmentNode[] | null {
  let list = tree;
  for (const i of parentPath) {
    const node = list[i];
    if (!node) return null;
    if (!node.children) node.children = [];
    list = node.children;
  }
  return list;
}

export function nodeAt(tree: DepartmentNode[], path: DepartmentPath): DepartmentNode | null {
  if (path.length === 0) return null;
  const list = childrenOf(cloneDepartments(tree), path.slice(0, -1));
  return list?.[path[path.length - 1]] ?? null;
}

export function removeDepartmentAt(
  tree: DepartmentNode[],
  path: DepartmentPath,
): { tree: DepartmentNode[]; removed: DepartmentNode | null } {
  const copy = cloneDepartments(tree);
  if (path.length === 0) return { tree: copy, removed: null };
  const list = childrenOf(copy, path.slice(0, -1));
  const index = path[path.length - 1];
  if (!list || index < 0 || index >= list.length) return { tree: copy, removed: null };
  const [removed] = list.splice(index, 1);
  return { tree: copy, removed: removed ?? null };
}

export function insertDepartmentAt(
  tree: DepartmentNode[],
  path: DepartmentPath,
  node: DepartmentNode,
): DepartmentNode[] {
  const copy = cloneDepartments(tree);
  const list = childrenOf(copy, path.slice(0, -1));
  if (!list) return copy;
  const index = Math.max(0, Math.min(path[path.length - 1] ?? list.length, list.length));
  list.splice(index, 0, cloneDepartments([node])[0]);
  return copy;
}

export function renameDepartmentAt(tree: DepartmentNode[], path: DepartmentPath, name: string): DepartmentNode[] {
  const copy = cloneDepartments(tree);
  const list = childrenOf(copy, path.slice(0, -1));
  const node = list?.[path[path.length - 1] ?? -1];
  if (node) node.name = name;
  return copy;
}

export function appendSubDepartment(tree: DepartmentNode[], path: DepartmentPath, name: string): DepartmentNode[] {
  const copy = cloneDepartments(tree);
  const list = path.length === 0 ? copy : childrenOf(copy, path);
  list?.push({ name, children: [] });
  return copy;
}

// True when `path` is `prefix` itself or lies inside its subtree.
export function isPrefix(prefix: DepartmentPath, path: DepartmentPath): boolean {
  return prefix.length <= path.length && prefix.every((v, i) => path[i] === v);
}

// A path taken before `removed` left its list, expressed in the tree after the removal: where
// the path passes through the removed node's parent list at a later index, that index moves up
// by one.
export function pathAfterRemoval(path: DepartmentPath, removed: DepartmentPath): DepartmentPath {
  const depth = removed.length - 1;
  if (path.length <= depth) return path;
  if (!isPrefix(removed.slice(0, depth), path)) return path;
  const out = [...path];
  if (out[depth] > removed[depth]) out[depth] = out[depth] - 1;
  return out;
}

export type DepartmentDrop =
  { kind: 'onto'; target: DepartmentPath } | { kind: 'before'; target: DepartmentPath } | { kind: 'end' };

// Moves the node at `from` to a drop target. A drop onto the node itself or anywhere inside
// its own subtree changes nothing, and a target behind the moved node in any list on its way
// is corrected for the removal, so no node is ever lost or lands under the wrong parent.
export function moveDepartment(tree: DepartmentNode[], from: DepartmentPath, drop: DepartmentDrop): DepartmentNode[] {
  if (from.length === 0) return cloneDepartments(tree);
  if (drop.kind !== 'end' && isPrefix(from, drop.target)) return cloneDepartments(tree);
  const { tree: without, removed } = removeDepartmentAt(tree, from);
  if (!removed) return cloneDepartments(tree);
  if (drop.kind === 'end') return insertDepartmentAt(without, [without.length], removed);
  const target = pathAfterRemoval(drop.target, from);
  if (drop.kind === 'onto') {
    const list = childrenOf(without, target.slice(0, -1));
    if (!list?.[target[target.length - 1]]) return cloneDepartments(tree);
    return insertDepartmentAt(without, [...target, Number.MAX_SAFE_INTEGER], removed);
  }
  return insertDepartmentAt(without, target, removed);
}

// Every department as the names from the top joined by "/".
export function departmentPaths(tree: DepartmentNode[] | null | undefined, prefix: string[] = []): string[][] {
  const out: string[][] = [];
  for (const n of tree ?? []) {
    const here = [...prefix, n.name];
    out.push(here);
    out.push(...departmentPaths(n.children, here));
  }
  return out;
}
