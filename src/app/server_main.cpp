// tastopisarz-serwer: a school's own server for the page and the learners' history.
//   tastopisarz-serwer [--listen ADDR:PORT] [--page DIR] [--data DIR | --database URL] ...   serves
//   tastopisarz-serwer [--data DIR | --database URL] dodaj-nauczyciela NAME                    adds a teacher
#include <signal.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/server/accounts.h"
#include "app/server/class_server.h"
#include "app/server/storage.h"

#ifndef TASTO_PAGE_FROM_BIN
#error "the build names the installed page's folder relative to the programs' (TASTO_PAGE_FROM_BIN)"
#endif

namespace {

using namespace tasto::server;
using tasto::app::Tr;

// One line of a password: from the terminal without echo, or a line of standard input.
bool ReadPassword(const char* prompt, std::string& out) {
  const bool terminal = isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = static_cast<bool>(std::getline(std::cin, out));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return ok;
}

int AddTeacher(Accounts& accounts, const std::string& raw_name) {
  const std::string name = CleanName(raw_name);
  if (name.empty()) {
    std::cerr << "tastopisarz-serwer: "
              << Tr("a teacher's name has 1 to 40 characters, none of them a control character") << "\n";
    return 2;
  }
  if (accounts.Teacher(name)) {
    std::cerr << "tastopisarz-serwer: " << Tr("the teacher %s is there already", {name}) << "\n";
    return 1;
  }
  std::string first, second;
  if (!ReadPassword(Tr("Password: "), first) || !ReadPassword(Tr("The password again: "), second)) {
    std::cerr << "tastopisarz-serwer: " << Tr("the password was not given twice") << "\n";
    return 1;
  }
  if (first != second) {
    std::cerr << "tastopisarz-serwer: " << Tr("the passwords differ; nothing was saved") << "\n";
    return 1;
  }
  if (first.size() < 8 || first.size() > 1024) {
    std::cerr << "tastopisarz-serwer: " << Tr("a password has 8 to 1024 characters; nothing was saved")
              << "\n";
    return 1;
  }
  std::string hash;
  tasto::history::Status status;
  if (!HashSecret(first, false, hash) || !accounts.AddTeacher(name, hash, status)) {
    std::cerr << "tastopisarz-serwer: " << Tr("cannot save the teacher: %s", {status.reason}) << "\n";
    return 1;
  }
  std::cout << Tr("Teacher %s added.", {name}) << "\n";
  return 0;
}

// Each learner's store kept open holds three files (the store, its log and the log's index):
// the limit on open files is raised as far as the system allows, and what it leaves beside
// the connections bounds the stores kept open.
std::size_t StoresToKeepOpen(std::size_t wanted, int connections) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 16;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  const rlim_t for_connections = static_cast<rlim_t>(connections) + 64;
  if (files.rlim_cur <= for_connections + 48) return 16;
  return std::min<rlim_t>(wanted, (files.rlim_cur - for_connections) / 3);
}

// The installed page: share/tastopisarz/strona beside the program's bin/ folder.
std::string InstalledPage() {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "/usr/share/tastopisarz/strona";
  return (exe.parent_path() / TASTO_PAGE_FROM_BIN).lexically_normal().string();
}

bool SplitListen(const std::string& text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::stoi(digits);
  return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ignored;
  tasto::app::SetUpMessages(std::filesystem::read_symlink("/proc/self/exe", ignored).string());
  tasto::app::ServerCommand command;
  if (const std::optional<int> exit = tasto::app::ParseServerCommand(
          std::vector<std::string>(argv + 1, argv + argc), command, std::cout, std::cerr))
    return *exit;
  const std::string& data = command.data;
  const std::string& listen = command.listen;
  const std::string page = command.page.empty() ? InstalledPage() : command.page;
  ServerOptions options;
  options.ratePerAddress = command.rate_per_address;
  options.trustProxy = command.trust_proxy;
  options.openStores = StoresToKeepOpen(options.openStores, options.connections);

  // SQLite counts every allocation under one process-wide lock unless told not to: with
  // many request threads at once that lock, not the disk, would set the pace.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  if (!command.database.empty() && !IsDatabaseUrl(command.database)) {
    std::cerr << "tastopisarz-serwer: --database: "
              << tasto::app::Tr("expected a postgresql:// URL, not %s", {command.database}) << "\n";
    return 2;
  }
  if (!command.database.empty() && !PostgresBuilt()) {
    std::cerr << "tastopisarz-serwer: --database: "
              << tasto::app::Tr("this server was built without PostgreSQL (libpqxx)") << "\n";
    return 2;
  }
  tasto::history::Status status;
  Storage storage;
  if (!OpenStorage(data, command.database, options.openStores, storage, status)) {
    if (command.database.empty())
      std::cerr << "tastopisarz-serwer: " << Tr("cannot open the data in %s: %s", {data, status.reason})
                << "\n";
    else
      std::cerr << "tastopisarz-serwer: " << Tr("cannot open the database: %s", {status.reason}) << "\n";
    return 1;
  }
  Accounts& accounts = *storage.accounts;
  if (command.add_teacher) return AddTeacher(accounts, *command.add_teacher);

  std::string host;
  int port = 0;
  if (!SplitListen(listen, host, port)) {
    std::cerr << "tastopisarz-serwer: " << Tr("--listen: not ADDR:PORT: %s", {listen}) << "\n";
    return 2;
  }
  struct stat info;
  if (stat((page + "/index.html").c_str(), &info) != 0) {
    std::cerr << "tastopisarz-serwer: "
              << Tr("%s holds no page (index.html); name the page's folder with --page", {page}) << "\n";
    return 2;
  }
  options.page = page;

  // SIGTERM and SIGINT end the server; they are taken by one thread only.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ClassServer server(accounts, *storage.runs, options);
  const int bound = server.Bind(host, port);
  if (bound < 0) {
    std::cerr << "tastopisarz-serwer: " << Tr("cannot listen on %s", {listen}) << "\n";
    return 1;
  }
  std::thread waiter([&server, ending] {
    int signal_number = 0;
    sigwait(&ending, &signal_number);
    server.Stop();
  });
  std::cout << "tastopisarz-serwer: "
            << Tr("listening on %s, the page from %s, the data in %s",
                  {host + ":" + std::to_string(bound), page, storage.where})
            << std::endl;
  const bool ok = server.Listen();
  if (waiter.joinable()) {
    // The server may have ended by itself: the waiter is woken to end too.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
  }
  return ok ? 0 : 1;
}
