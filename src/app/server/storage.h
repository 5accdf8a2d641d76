// Where the class server keeps its records: SQLite in its data folder (serwer.sqlite and a
// history store per learner), or a PostgreSQL database named by a postgresql:// URL (built
// when libpqxx is found). The same schema and its versions for both.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/server/accounts.h"
#include "app/server/run_store.h"

namespace tasto::server {

struct Storage {
  std::shared_ptr<Accounts> accounts;
  std::shared_ptr<RunStore> runs;
  std::string where;  // for the server's first line: the folder, or the database without its password
};

// Whether the server was built with PostgreSQL.
bool PostgresBuilt();
// A postgresql:// or postgres:// URL.
bool IsDatabaseUrl(const std::string& text);

// Opens the records: in database when it is not empty, else in folder (keeping up to
// open_stores learners' stores open). False with status on a failure (status.reason names it).
bool OpenStorage(const std::string& folder, const std::string& database, std::size_t open_stores,
                 Storage& storage, history::Status& status);

}  // namespace tasto::server
