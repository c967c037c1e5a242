import type { OpenTodoItem } from './types';
import type { Args, OpenItemCounts } from './map.gen';
import { call } from './call';

export function appendTodoToFile(args: Args<'append_todo_to_file'>): Promise<null> {
  return call('append_todo_to_file', args);
}

export function appendReferralToTodo(args: Args<'append_referral_to_todo'>): Promise<null> {
  return call('append_referral_to_todo', args);
}

export function countOpenTodos(args: Args<'count_open_todos'>): Promise<number> {
  return call('count_open_todos', args);
}

export function countOpenReferrals(args: Args<'count_open_referrals'>): Promise<number> {
  return call('count_open_referrals', args);
}

// The open to-do and referral counts of every person in one call, by person folder (counts of
// 0 left out).
export function countOpenItemsAll(args: Args<'count_open_items_all'>): Promise<OpenItemCounts> {
  return call('count_open_items_all', args);
}

export function scanAllOpenTodos(args: Args<'scan_all_open_todos'>): Promise<OpenTodoItem[]> {
  return call('scan_all_open_todos', args);
}

export function readTodoFile(args: Args<'read_todo_file'>): Promise<string | null> {
  return call('read_todo_file', args);
}

export function saveTodoFile(args: Args<'save_todo_file'>): Promise<null> {
  return call('save_todo_file', args);
}

export function extractTodosToFile(args: Args<'extract_todos_to_file'>): Promise<null> {
  return call('extract_todos_to_file', args);
}

export function bulkCompleteTodos(args: Args<'bulk_complete_todos'>): Promise<number> {
  return call('bulk_complete_todos', args);
}
