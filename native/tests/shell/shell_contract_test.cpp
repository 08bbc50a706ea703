// The commands the page may call are written once, in the contract table;
// these tests hold the shell to it: every command reaches a service that
// carries it out, the capability tables admit it for the main window's own
// pages, the service reads the arguments the table names, and the codes the
// page branches on are exactly the table's.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "host/command_handler.h"
#include "host/startup.h"
#include "shell/app_builder.h"
#include "shell/page_errors.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

const json& contract() {
  static const json table = [] {
    std::ifstream file(VELTRANO_SHELL_CONTRACT);
    return json::parse(file);
  }();
  return table;
}

struct ServiceCommand {
  std::string service;
  std::string command;
};

std::optional<ServiceCommand> service_command(const std::string& key) {
  if (key.rfind(PLUGIN_PREFIX, 0) != 0) return std::nullopt;
  auto bar = key.find('|');
  return ServiceCommand{key.substr(PLUGIN_PREFIX.size(), bar - PLUGIN_PREFIX.size()), key.substr(bar + 1)};
}

// An argument of a type the table does not give it: a list fits none but "json".
json wrong_args(const json& args) {
  json wrong = json::object();
  for (const auto& [name, type] : args.items()) wrong[name] = json::array({"not", "this"});
  return wrong;
}

TEST(ShellContract, ErrorCodesAreTheTables) {
  std::set<std::string> ours;
  for (auto code : shell::ALL_PAGE_ERROR_CODES) ours.emplace(shell::to_string(code));
  std::set<std::string> table;
  for (const auto& [code, meaning] : contract().at("errors").items()) table.insert(code);
  EXPECT_EQ(ours, table);

  for (const auto& code : contract().at("commonErrors")) EXPECT_TRUE(table.count(code.get<std::string>())) << code;
  for (const auto& [key, command] : contract().at("commands").items()) {
    for (const auto& code : command.value("errors", json::array())) {
      EXPECT_TRUE(table.count(code.get<std::string>())) << key << ": " << code;
    }
  }
}

TEST(ShellContract, EveryServiceCommandIsAdmittedAndCarriedOut) {
  test::TempDir dir;
  test::TestRuntime runtime(dir.path());
  shell::AppBuilder builder;
  host::register_services(builder);
  shell::AccessCheck admits = shell::access_check_for(runtime.context().access);

  int checked = 0;
  for (const auto& [key, entry] : contract().at("commands").items()) {
    auto named = service_command(key);
    if (!named) continue;
    ++checked;
    EXPECT_TRUE(admits(key, test::MAIN_PAGE)) << key << " is not admitted for the main window";
    auto services = builder.services();
    auto found = std::find_if(services.begin(), services.end(),
                              [&](const shell::Service* service) { return service->key() == named->service; });
    ASSERT_NE(found, services.end()) << key << ": no service " << named->service;
    EXPECT_TRUE((*found)->carries_out(named->command)) << key << ": the service does not carry it out";
  }
  EXPECT_GT(checked, 0);
}

// Each command given arguments of the wrong type must refuse them by name,
// which shows it reads the names the table gives. Commands without arguments
// are left out: they would act (restart the process, say).
TEST(ShellContract, ServicesReadTheArgumentsTheTableNames) {
  test::TempDir dir;
  test::TestRuntime runtime(dir.path());
  shell::AppBuilder builder;
  host::register_services(builder);
  for (shell::Service* service : builder.services()) service->attach(runtime);
  shell::CommandBridge bridge(builder.services(), &host::dispatch_invoke,
                              shell::access_check_for(runtime.context().access));

  for (const auto& [key, entry] : contract().at("commands").items()) {
    const json& args = entry.at("args");
    if (args.empty()) continue;
    auto named = service_command(key);
    // The window service looks its window up before reading further; this
    // runtime has none.
    if (named && named->service == "window") continue;
    auto answer = test::dispatch(runtime, bridge, key, wrong_args(args));
    EXPECT_FALSE(answer.ok) << key;
    EXPECT_EQ(answer.code, "invalid_args") << key << ": " << answer.text();
    bool names_one = false;
    for (const auto& [name, type] : args.items())
      names_one |= answer.text().find("`" + name + "`") != std::string::npos;
    EXPECT_TRUE(names_one) << key << ": " << answer.text();
  }
}

}  // namespace
}  // namespace veltrano
