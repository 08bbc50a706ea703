/*
 * Gives the shell libarchive's functions through a table filled at run time, so the program does
 * not have to be linked against the library. The function list is expanded twice in ArchiveApi,
 * once for the members and once to bind them. Callers first check the result of load_libarchive()
 * and then call through libarchive().
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "shell/libs/shared_library.h"

namespace veltrano::shell {

// Every libarchive function the shell calls.
#define VELTRANO_ARCHIVE_FUNCTIONS(X) \
  X(archive_entry_filetype)           \
  X(archive_entry_hardlink)           \
  X(archive_entry_pathname)           \
  X(archive_entry_perm)               \
  X(archive_entry_set_hardlink)       \
  X(archive_entry_set_pathname)       \
  X(archive_entry_set_perm)           \
  X(archive_entry_size)               \
  X(archive_entry_size_is_set)        \
  X(archive_entry_symlink)            \
  X(archive_error_string)             \
  X(archive_read_data_block)          \
  X(archive_read_data_skip)           \
  X(archive_read_free)                \
  X(archive_read_new)                 \
  X(archive_read_next_header)         \
  X(archive_read_open_filename)       \
  X(archive_read_open_memory)         \
  X(archive_read_support_filter_gzip) \
  X(archive_read_support_format_tar)  \
  X(archive_write_close)              \
  X(archive_write_data_block)         \
  X(archive_write_disk_new)           \
  X(archive_write_disk_set_options)   \
  X(archive_write_finish_entry)       \
  X(archive_write_free)               \
  X(archive_write_header)

// A function has to be in the list above before it can be called through this table; one entry
// there provides both the member and its binding.
struct ArchiveApi {
  // The number is the library's binary interface version; the headers used for the build must
  // describe the same one.
  static constexpr const char* SONAME = "libarchive.so.13";
  VELTRANO_ARCHIVE_FUNCTIONS(VELTRANO_LIBRARY_SLOT)
  static void bind(SymbolBinder& bind, ArchiveApi& api) { VELTRANO_ARCHIVE_FUNCTIONS(VELTRANO_LIBRARY_BIND) }
};

// libarchive, opened on first use and kept for the life of the process.
inline Result<const ArchiveApi*> load_libarchive() { return process_library<ArchiveApi>().load(); }
// Its functions; only after load_libarchive() has succeeded.
inline const ArchiveApi& libarchive() { return process_library<ArchiveApi>().api(); }

}  // namespace veltrano::shell
