// The page's calls of the application commands, one function per command, with the records
// they exchange, the error union and the back end's events.
//
// Argument types come from map.gen.ts, which the CMake build writes from the back end's command
// table and records (`cmake --build build --target mv_command_map` writes it alone); it is not
// committed. A wrapper takes exactly `Args<'<command>'>`, so tsc refuses a misspelt key, a value of
// the wrong type or a missing argument at every call site (see callChecks.typecheck.ts).
export * from './types';
export * from './errors';
export * from './events';
export type { Args, CommandMap, CommandName } from './map.gen';
export * from './background_report';
export * from './cases';
export * from './companies';
export * from './config_storage';
export * from './export_file';
export * from './llm';
export * from './migration';
export * from './move_items';
export * from './patient_memory';
export * from './persons';
export * from './prompts';
export * from './reports';
export * from './specialtyFolders';
export * from './system_audio';
export * from './time_tracking';
export * from './todos';
export * from './tracking';
export * from './transcription';
export * from './vault_location';
export * from './web_import';
export { leaseSharedReads, readTick, sharedReadCount, type Lease } from './sharedReads';
