#pragma once

// Passing an error on: the value of a core::Result, or a return of its error from the function
// around (which returns a core::Result or core::Status). Both use a GCC statement expression.
//
//   auto root = MV_TRY(core::resolve_vault_root(vault_path));   // the path, or return the error
//   MV_TRY_VOID(reports::write_episode_metadata(folder, md));     // return the error, if any
//
// The value is moved out of a temporary result and copied out of a named one.

#include <utility>

#include "core/error.h"

#define MV_TRY(...)                                                                  \
  ({                                                                                 \
    auto&& mv_try_result_ = (__VA_ARGS__);                                           \
    if (!mv_try_result_) return ::mv::core::fail(std::move(mv_try_result_.error())); \
    *std::forward<decltype(mv_try_result_)>(mv_try_result_);                         \
  })

#define MV_TRY_VOID(...)                                                             \
  do {                                                                               \
    auto&& mv_try_result_ = (__VA_ARGS__);                                           \
    if (!mv_try_result_) return ::mv::core::fail(std::move(mv_try_result_.error())); \
  } while (false)
