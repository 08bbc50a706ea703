#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/result.h"

namespace veltrano::shell {

// Reads a store file: one JSON object. A missing, unreadable or non-object
// file gives nullopt, which callers treat as an empty store.
std::optional<nlohmann::json> read_store_file(const std::filesystem::path& path);
// The same for a store file's text.
std::optional<nlohmann::json> parse_store_text(std::string_view text);

// The file's text: the object pretty-printed with two-space indentation.
std::string store_file_text(const nlohmann::json& object);

struct SaveSteps {
  // Runs after the new text is on disk under its temporary name, before it
  // replaces the old file (a test interrupts the save here).
  std::function<void()> before_rename;
};

// Moves a store file that exists but cannot be read as a JSON object out of
// the way, to "<file>.corrupt-<UTC time>" beside it, so that no save
// replaces what it held; says so on standard error. The new path, or nullopt
// when there was nothing to move (or it could not be moved).
std::optional<std::filesystem::path> keep_unreadable_aside(const std::filesystem::path& path);

// Deletes the temporary files that saves of `path` left behind when the
// process died before renaming them. Files of a save that another running
// process has in flight are left alone.
void remove_leftover_temporaries(const std::filesystem::path& path);

// Writes the object atomically: a temporary file in the same directory,
// flushed to disk, then renamed over the old one. A save that stops
// anywhere before the rename leaves the old file as it was.
Status write_store_file(const std::filesystem::path& path, const nlohmann::json& object, const SaveSteps& steps = {});

}  // namespace veltrano::shell
