/*
 * Passes notices to a delivery function and queues whatever it refuses, or whatever is posted
 * before it is connected, until a listener of the event is reported. Delivery runs with the mutex
 * held, so the function must not call back into this object.
 */
#include "shell/page_notices.h"

namespace veltrano::shell {

void PageNotices::connect(Deliver deliver) {
  std::lock_guard lock(mutex_);
  deliver_ = std::move(deliver);
}

void PageNotices::post(const std::string& event, const nlohmann::json& payload) {
  std::lock_guard lock(mutex_);
  if (deliver_ && deliver_(event, payload)) return;
  waiting_.emplace_back(event, payload);
}

void PageNotices::listener_added(const std::string& event) {
  std::lock_guard lock(mutex_);
  if (!deliver_) return;
  std::vector<std::pair<std::string, nlohmann::json>> still_waiting;
  for (auto& notice : waiting_) {
    // Notices that stay keep their order, and one refused again waits on.
    if (notice.first != event || !deliver_(notice.first, notice.second)) still_waiting.push_back(std::move(notice));
  }
  waiting_ = std::move(still_waiting);
}

LocalFileReport PageNotices::local_file_reporter() {
  return [this](const LocalFileProblem& problem) { post(LOCAL_FILE_EVENT, problem.to_json()); };
}

nlohmann::json LocalFileProblem::to_json() const {
  return {{"path", path},
          {"keptAs", kept_as.empty() ? nlohmann::json(nullptr) : nlohmann::json(kept_as)},
          {"reason", reason}};
}

}  // namespace veltrano::shell
