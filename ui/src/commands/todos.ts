import type { Args, Result } from './map.gen';
import { call } from './call';

export function appendTodoToFile(args: Args<'append_todo_to_file'>): Promise<Result<'append_todo_to_file'>> {
  return call('append_todo_to_file', args);
}

export function appendReferralToTodo(
  args: Args<'append_referral_to_todo'>,
): Promise<Result<'append_referral_to_todo'>> {
  return call('append_referral_to_todo', args);
}

export function countOpenTodos(args: Args<'count_open_todos'>): Promise<Result<'count_open_todos'>> {
  return call('count_open_todos', args);
}

export function countOpenReferrals(args: Args<'count_open_referrals'>): Promise<Result<'count_open_referrals'>> {
  return call('count_open_referrals', args);
}

// The open to-do and referral counts of every person in one call, by person folder (counts of
// 0 left out).
export function countOpenItemsAll(args: Args<'count_open_items_all'>): Promise<Result<'count_open_items_all'>> {
  return call('count_open_items_all', args);
}

export function scanAllOpenTodos(args: Args<'scan_all_open_todos'>): Promise<Result<'scan_all_open_todos'>> {
  return call('scan_all_open_todos', args);
}

export function readTodoFile(args: Args<'read_todo_file'>): Promise<Result<'read_todo_file'>> {
  return call('read_todo_file', args);
}

export function saveTodoFile(args: Args<'save_todo_file'>): Promise<Result<'save_todo_file'>> {
  return call('save_todo_file', args);
}

export function extractTodosToFile(args: Args<'extract_todos_to_file'>): Promise<Result<'extract_todos_to_file'>> {
  return call('extract_todos_to_file', args);
}

export function bulkCompleteTodos(args: Args<'bulk_complete_todos'>): Promise<Result<'bulk_complete_todos'>> {
  return call('bulk_complete_todos', args);
}
