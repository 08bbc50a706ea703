// standin: local stand-ins of Veltrano's remote parties on 127.0.0.1 — the account service,
// the KEVRA API, the AI chat-completions service and the update feed.
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/app.h"
#include "db/server.h"
#include "http/account_routes.h"
#include "http/listener.h"
#include "keyhosts/key_hosts.h"
#include "updates/feed_http.h"

using namespace standin;

// Start-up goes from configuration to dataset, signal mask, database and listeners; then the main
// thread waits for a signal and takes things down again. A failed step prints its reason and exits
// with 2, a normal stop with 0.
int main(int argc, char** argv) {
  auto config = load_config(argc, argv);
  if (!config) {
    std::fprintf(stderr, "standin: %s\n", config.error().message.c_str());
    return 2;
  }
  // The two one-shot modes end here, before the dataset is loaded, so they work without a readable
  // dataset file.
  if (config->print_anon_key) {
    std::printf("%s\n", config->anon_key.c_str());
    return 0;
  }
  if (config->prepare_database) {
    auto prepared =
        db::prepare_template({config->database_dir, config->postgres_bin_dir, config->database_template_dir});
    if (!prepared) std::fprintf(stderr, "standin: %s\n", prepared.error().message.c_str());
    return prepared ? 0 : 2;
  }
  auto dataset = load_dataset(config->dataset_path, config->today);
  if (!dataset) {
    std::fprintf(stderr, "standin: %s\n", dataset.error().message.c_str());
    return 2;
  }

  // Signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // A thread started before this call would not have the mask, and a SIGINT delivered to it would
  // end the process without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, writing to a connection that the client has closed fails with an error
  // and does not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  App app;
  // `config` and `dataset` are moved from here, so later code must read app.config and
  // app.dataset.
  app.config = std::move(*config);
  app.dataset = std::move(*dataset);
  app.mail.set_quiet(app.config.quiet);
  if (auto opened = open_account_database(app); !opened) {
    std::fprintf(stderr, "standin: %s\n", opened.error().message.c_str());
    return 2;
  }

  struct Spec {
    const char* name;
    int port;
    bool tls_capable;
    RouteFn route;
    std::string* url;
  };
  std::vector<Spec> specs = {
      {"account", app.config.account_port, false, route_account, &app.account_url},
      {"kevra", app.config.kevra_port, true, handle_kevra_host, &app.kevra_url},
      {"ai", app.config.ai_port, true, handle_ai_host, &app.ai_url},
      {"updates", app.config.updates_port, true, handle_update_feed, &app.updates_url},
  };
  std::vector<std::unique_ptr<Listener>> listeners;
  for (const auto& spec : specs) {
    // A negative port switches a host off. Its URL in app is then not filled in, which kevra_fetch
    // allows for when it picks a base for next_url.
    if (spec.port < 0) continue;
    auto listener = std::make_unique<Listener>(app, spec.name, spec.route, std::string(spec.name) == "account");
    auto bound = listener->bind(spec.port, spec.tls_capable ? app.config.tls_cert : "",
                                spec.tls_capable ? app.config.tls_key : "");
    if (!bound) {
      std::fprintf(stderr, "standin: %s\n", bound.error().message.c_str());
      return 2;
    }
    *spec.url = listener->url();
    listeners.push_back(std::move(listener));
  }
  // Starting is a second pass so that all hosts are bound and their URLs stored in app before the
  // first one runs; a port that cannot be bound ends the program before that.
  for (auto& l : listeners) {
    l->start();
    std::printf("listening %s %s\n", l->name().c_str(), l->url().c_str());
  }
  std::printf("database %s\n", app.db_server->socket_dir().c_str());
  std::printf("anon-key %s\n", app.config.anon_key.c_str());
  if (app.dataset.shifted_months != 0) std::printf("dataset dates moved by %d month(s)\n", app.dataset.shifted_months);
  std::printf("ready\n");
  // Output to a pipe is buffered in blocks, so without the flush a parent process waiting for
  // "ready" might not see it.
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  app.switches.shutdown();
  // Listeners stop before the database is released, because request handlers use app.db.
  for (auto& l : listeners) l->stop();
  app.db.reset();
  app.db_server->stop();
  return 0;
}
