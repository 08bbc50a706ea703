#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

#include "shell/result.h"

namespace veltrano::shell {

// Reads a store file: one JSON object. A missing, unreadable or non-object
// file gives nullopt, which callers treat as an empty store.
std::optional<nlohmann::json> read_store_file(const std::filesystem::path& path);

// The file's text: the object pretty-printed with two-space indentation.
std::string store_file_text(const nlohmann::json& object);

struct SaveSteps {
  // Runs after the new text is on disk under its temporary name, before it
  // replaces the old file (a test interrupts the save here).
  std::function<void()> before_rename;
};

// Deletes the temporary files that saves of `path` left behind when the
// process died before renaming them. Files of a save that another running
// process has in flight are left alone.
void remove_leftover_temporaries(const std::filesystem::path& path);

// Writes the object atomically: a temporary file in the same directory,
// flushed to disk, then renamed over the old one. A save that stops
// anywhere before the rename leaves the old file as it was.
Status write_store_file(const std::filesystem::path& path, const nlohmann::json& object, const SaveSteps& steps = {});

}  // namespace veltrano::shell
