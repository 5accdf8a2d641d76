/*
 * Chooses the record store: PostgreSQL when a database URL is given, otherwise SQLite files in the
 * data folder. TASTO_POSTGRES decides at build time whether the first choice exists.
 */
#include "app/server/storage.h"

#include "app/server/learner_stores.h"
#ifdef TASTO_POSTGRES
#include "app/server/postgres/postgres_store.h"
#endif

namespace tasto::server {

bool PostgresBuilt() {
#ifdef TASTO_POSTGRES
  return true;
#else
  return false;
#endif
}

bool IsDatabaseUrl(const std::string& text) {
  return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

bool OpenStorage(const std::string& folder, const std::string& database, std::size_t open_stores,
                 Storage& storage, history::Status& status) {
  if (!database.empty()) {
#ifdef TASTO_POSTGRES
    std::shared_ptr<PostgresStore> store = PostgresStore::Open(database, status);
    if (!store) return false;
    // One object implements both interfaces, so the two pointers share its ownership and it lives
    // until the last of them is dropped.
    storage = {store, store, store->Describe()};
    return true;
#else
    status = {history::Failure::kOther, "built without PostgreSQL"};
    return false;
#endif
  }
  std::shared_ptr<SqliteAccounts> accounts = SqliteAccounts::Open(folder, status);
  if (!accounts) return false;
  storage = {accounts, std::make_shared<LearnerStores>(folder + "/uczniowie", open_stores), folder};
  return true;
}

}  // namespace tasto::server
