#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::shell {

// The event by which the page learns of a local file (a store file, the
// cookie file) that could not be taken and was set aside; its payload is a
// LocalFileProblem's JSON.
inline constexpr const char* LOCAL_FILE_EVENT = "veltrano:local-file";

struct LocalFileProblem {
  std::string path;
  std::string kept_as;  // empty when it could not be moved aside
  std::string reason;

  // {"path", "keptAs" (or null), "reason"}
  nlohmann::json to_json() const;
};

using LocalFileReport = std::function<void(const LocalFileProblem& problem)>;

// What the shell tells the page without being asked, which must not be lost
// while no page listens yet (the page may still be loading when a service
// finds it): a notice waits until a listener of its event comes, and reaches
// one page, once. The event service delivers them.
class PageNotices {
 public:
  // Hands a notice to the newest listener of `event`; false when none listens.
  using Deliver = std::function<bool(const std::string& event, const nlohmann::json& payload)>;

  void connect(Deliver deliver);
  void post(const std::string& event, const nlohmann::json& payload);
  // A listener of `event` has come: what waited for one goes to it.
  void listener_added(const std::string& event);
  // Posts each problem as a LOCAL_FILE_EVENT notice.
  LocalFileReport local_file_reporter();

 private:
  std::mutex mutex_;
  Deliver deliver_;
  std::vector<std::pair<std::string, nlohmann::json>> waiting_;
};

}  // namespace veltrano::shell
