#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::env_file {

// The first regular file named ".env" in `start` or one of its parents.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Parses assignments in file order and stops at the first malformed line:
// the assignments before it are returned, the rest of the file is ignored.
std::vector<std::pair<std::string, std::string>> parse_env_text(const std::string& text);

// Finds ".env" from the working directory upwards and sets each variable that
// the environment does not hold yet. A file that another user could have
// written, or one past the size limit (read_env_file_of_user), is ignored
// with one line on standard error; every other failure is silent. A
// variable that steers code, folders, programs, the network path or trust
// (steered_by) is never taken from the file: a warning on standard error
// names its key, never its value.
void load_dotenv();

}  // namespace veltrano::env_file
