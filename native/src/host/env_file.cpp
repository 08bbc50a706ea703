/*
 * Fills gaps in the process environment from the nearest ".env" file. load_dotenv searches upwards
 * from the working directory, has the file read by read_env_file_of_user, parses the text and sets
 * the variables one by one. Parsing is separate from setting: parse_env_text returns pairs in file
 * order, duplicates included, and load_dotenv decides which of them take effect. Since it calls
 * setenv, load_dotenv has to run before other threads use the environment.
 */
#include "host/env_file.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <system_error>

#include "host/env_file_access.h"
#include "host/steering_variables.h"

namespace veltrano::env_file {
namespace {

bool is_key_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_key_char(char c) { return is_key_start(c) || (c >= '0' && c <= '9') || c == '.'; }

std::string trim(const std::string& text) {
  const char* blanks = " \t\r";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Reads a value after "=": quoted values may span lines and use escapes in
// double quotes; unquoted values end at a " #" comment. Returns false when the
// value is malformed. `lines` and `index` advance over continuation lines.
bool read_value(const std::vector<std::string>& lines, std::size_t& index, std::string rest, std::string& value) {
  rest = trim(rest);
  if (rest.empty()) {
    value.clear();
    return true;
  }
  char quote = rest.front();
  if (quote != '"' && quote != '\'') {
    // A "#" starts a comment only after a space, so "a#b # note" gives "a#b".
    auto comment = rest.find(" #");
    value = trim(comment == std::string::npos ? rest : rest.substr(0, comment));
    return true;
  }
  std::string body = rest.substr(1);
  std::string collected;
  while (true) {
    for (std::size_t i = 0; i < body.size(); ++i) {
      char c = body[i];
      if (c == quote) {
        std::string after = trim(body.substr(i + 1));
        // After the closing quote only blanks or a comment may follow: "x" # note is accepted,
        // "x"y is malformed.
        if (!after.empty() && after.front() != '#') return false;
        value = collected;
        return true;
      }
      if (quote == '"' && c == '\\' && i + 1 < body.size()) {
        char next = body[++i];
        // After a backslash, n, t and r become control characters and any other character stands
        // for itself, which is how a double quote gets into the value. In single quotes the
        // backslash is ordinary text.
        collected += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        continue;
      }
      collected += c;
    }
    if (++index >= lines.size()) return false;  // unterminated quote
    collected += '\n';
    body = lines[index];
  }
}

}  // namespace

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
  std::error_code error;
  std::filesystem::path directory = start;
  while (true) {
    std::filesystem::path candidate = directory / ".env";
    // With the error_code overload, a folder that cannot be examined counts as having no file, and
    // the search moves on to its parent.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    // The root is its own parent, which ends the search for an absolute path; a relative one ends
    // when no parent is left. From "/home/u" the candidates are "/home/u/.env", "/home/.env" and
    // "/.env".
    if (!directory.has_parent_path() || directory.parent_path() == directory) return std::nullopt;
    directory = directory.parent_path();
  }
}

std::vector<std::pair<std::string, std::string>> parse_env_text(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);

  std::vector<std::pair<std::string, std::string>> assignments;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    std::string line = trim(lines[index]);
    if (line.empty() || line.front() == '#') continue;
    if (line.rfind("export ", 0) == 0) line = trim(line.substr(7));
    auto equals = line.find('=');
    if (equals == std::string::npos) break;
    std::string key = trim(line.substr(0, equals));
    if (key.empty() || !is_key_start(key.front())) break;
    bool key_ok = true;
    for (char c : key) key_ok = key_ok && is_key_char(c);
    if (!key_ok) break;
    std::string value;
    // read_value moves `index` to the last line of a quoted value, so the loop does not read
    // continuation lines as assignments.
    if (!read_value(lines, index, line.substr(equals + 1), value)) break;
    assignments.emplace_back(std::move(key), std::move(value));
  }
  return assignments;
}

void load_dotenv() {
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  if (error) return;
  auto file = find_env_file(cwd);
  if (!file) return;
  auto text = read_env_file_of_user(*file);
  // A refused file ends the work; the parent folders are not searched for another one.
  if (!text) {
    std::cerr << "warning: ignoring the environment file " << file->string() << ": " << text.error().message << "\n";
    return;
  }
  for (const auto& [key, value] : parse_env_text(*text)) {
    if (auto steered = steered_by(key)) {
      std::cerr << "warning: ignoring " << key << " from " << file->string() << ": it chooses " << *steered
                << ", which the environment file may not\n";
      continue;
    }
    // Without overwriting, a variable that already exists keeps its value, and of two lines "A=1"
    // and "A=2" the first wins.
    setenv(key.c_str(), value.c_str(), /*overwrite=*/0);
  }
}

}  // namespace veltrano::env_file
