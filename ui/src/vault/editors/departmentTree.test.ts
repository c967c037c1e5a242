import { describe, expect, it } from 'vitest';
import {
  appendSubDepartment,
  departmentPaths,
  moveDepartment,
  removeDepartmentAt,
  renameDepartmentAt,
  type DepartmentDrop,
  type DepartmentNode,
} from './departmentTree';

// Writes a tree compactly: "A,B(b1,b2),C" .
function show(tree: DepartmentNode[]): string {
  return tree.map((n) => (n.children?.length ? `${n.name}(${show(n.children)})` : n.name)).join(',');
}

const tree = (): DepartmentNode[] => [
  { name: 'A', children: [{ name: 'a1', children: [] }] },
  { name: 'B', children: [] },
  {
    name: 'C',
    children: [
      { name: 'c1', children: [] },
      { name: 'c2', children: [{ name: 'x', children: [] }] },
    ],
  },
];

describe('department moves', () => {
  const cases: [string, number[], DepartmentDrop, string][] = [
    [
      'first of three to the gap above the third lands second',
      [0],
      { kind: 'before', target: [2] },
      'B,A(a1),C(c1,c2(x))',
    ],
    ['last to the gap above the first', [2], { kind: 'before', target: [0] }, 'C(c1,c2(x)),A(a1),B'],
    ['top node onto a later node becomes its last child', [0], { kind: 'onto', target: [2] }, 'B,C(c1,c2(x),A(a1))'],
    ['earlier sibling of an ancestor into a deep gap', [0], { kind: 'before', target: [2, 1] }, 'B,C(c1,A(a1),c2(x))'],
    [
      'earlier sibling of an ancestor onto a deep node',
      [1],
      { kind: 'onto', target: [2, 1, 0] },
      'A(a1),C(c1,c2(x(B)))',
    ],
    ['child out to the end of the top list', [2, 0], { kind: 'end' }, 'A(a1),B,C(c2(x)),c1'],
    ['child up into the gap above its parent', [2, 1], { kind: 'before', target: [2] }, 'A(a1),B,c2(x),C(c1)'],
    ['onto itself changes nothing', [2], { kind: 'onto', target: [2] }, 'A(a1),B,C(c1,c2(x))'],
    ['onto its own descendant changes nothing', [2], { kind: 'onto', target: [2, 1, 0] }, 'A(a1),B,C(c1,c2(x))'],
    [
      'into the gap above its own descendant changes nothing',
      [2],
      { kind: 'before', target: [2, 1] },
      'A(a1),B,C(c1,c2(x))',
    ],
    ['into the gap above itself keeps its place', [1], { kind: 'before', target: [1] }, 'A(a1),B,C(c1,c2(x))'],
    [
      'into the gap above its next sibling keeps its place',
      [0],
      { kind: 'before', target: [1] },
      'A(a1),B,C(c1,c2(x))',
    ],
  ];
  it.each(cases)('%s', (_name, from, drop, expected) => {
    const input = tree();
    const before = show(input);
    expect(show(moveDepartment(input, from, drop))).toBe(expected);
    expect(show(input)).toBe(before);
  });
});

describe('department edits', () => {
  it('adds, renames and deletes with the whole subtree, always on a copy', () => {
    const input = tree();
    expect(show(appendSubDepartment(input, [1], 'b1'))).toBe('A(a1),B(b1),C(c1,c2(x))');
    expect(show(appendSubDepartment(input, [], 'D'))).toBe('A(a1),B,C(c1,c2(x)),D');
    expect(show(renameDepartmentAt(input, [2, 1], 'Zorg'))).toBe('A(a1),B,C(c1,Zorg(x))');
    const { tree: rest, removed } = removeDepartmentAt(input, [2]);
    expect(show(rest)).toBe('A(a1),B');
    expect(removed?.name).toBe('C');
    expect(show(input)).toBe('A(a1),B,C(c1,c2(x))');
  });

  it('lists every department path from the top', () => {
    expect(departmentPaths(tree()).map((p) => p.join('/'))).toEqual(['A', 'A/a1', 'B', 'C', 'C/c1', 'C/c2', 'C/c2/x']);
  });
});
