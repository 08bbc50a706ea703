#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/page_notices.h"
#include "shell/result.h"

namespace veltrano::shell {

// A store file's text as its contents: one JSON object, nested no deeper
// than the JSON limit; otherwise why not.
Result<nlohmann::json> parse_store_text(std::string_view text);

// Reads a store file without waiting on it: nullopt when there is none, or
// the object it holds, or why it cannot be taken. Only a regular file is
// read: a FIFO, a device or a folder in its place is refused unopened for
// reading (a FIFO without a writer would never answer).
Result<std::optional<nlohmann::json>> read_store_file(const std::filesystem::path& path);

// The file's text: the object pretty-printed with two-space indentation.
std::string store_file_text(const nlohmann::json& object);

struct SaveSteps {
  // Runs after the new text is on disk under its temporary name, before it
  // replaces the old file (a test interrupts the save here).
  std::function<void()> before_rename;
};

// Moves a file that exists but cannot be taken (`reason` says why) out of
// the way, to "<file>.corrupt-<UTC time>" beside it, so that no save
// replaces what it held; says so on standard error. What became of it, for
// the page to be told.
LocalFileProblem keep_unreadable_aside(const std::filesystem::path& path, const std::string& reason);

// Deletes the temporary files that saves of `path` left behind when the
// process died before renaming them. Files of a save that another running
// process has in flight are left alone.
void remove_leftover_temporaries(const std::filesystem::path& path);

// Writes the object atomically: a temporary file in the same directory,
// flushed to disk, then renamed over the old one. A save that stops
// anywhere before the rename leaves the old file as it was.
Status write_store_file(const std::filesystem::path& path, const nlohmann::json& object, const SaveSteps& steps = {});

}  // namespace veltrano::shell
