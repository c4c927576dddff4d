#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/Impl.h"
#include "platform/Paths.h"

namespace dao {

namespace {

void Configure(sqlite::Connection& conn, Journal journal) {
    switch (journal) {
        case Journal::WriteAhead: {
            // Readers never block the writer, and a commit needs no disk
            // flush of its own: the journal keeps the file consistent after
            // a crash.
            {
                sqlite::WriteLockAttempt attempt(conn);
                conn.Exec("PRAGMA journal_mode=WAL");
            }
            conn.Exec("PRAGMA synchronous=NORMAL");
            break;
        }
        case Journal::Rollback:
        case Journal::Provisional: {
            // Leaving a write-ahead log needs the file to itself: while
            // another connection has it open, the file keeps its log.
            const bool provisional = journal == Journal::Provisional;
            {
                sqlite::WriteLockAttempt attempt(conn);
                sqlite3_exec(
                    conn.get(),
                    provisional ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=DELETE",
                    nullptr, nullptr, nullptr);
            }
            conn.Exec(provisional ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
            break;
        }
    }
}

// Creation options the layer accepts: file format versions (1, 16, 32, 64).
bool ValidOptions(int options) {
    return (options & ~(1 | 16 | 32 | 64)) == 0;
}

// ";LANGID=0x0409;CP=1252;COUNTRY=0": key=value pairs after semicolons.
bool ValidLocale(std::string_view locale) {
    if (locale.empty()) {
        return true;
    }
    if (locale.front() != ';') {
        return false;
    }
    std::size_t pos = 1;
    while (pos < locale.size()) {
        const std::size_t end = std::min(locale.find(';', pos), locale.size());
        const std::string_view pair = locale.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

bool FolderWritable(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

// What the first read of a database that opened says about it, under the
// numbers its callers know: a file that is no database (3343), one that
// another connection has locked or one whose folder cannot be written (3051;
// the write-ahead journal and its index live beside the file: SQLite reports
// a file it cannot open, or a read-only folder), or the read's own error (a
// disk error, say).
Error ReadError(const Error& e, const std::string& path) {
    const int number = e.number();
    if ((number == err::CannotOpen || number == err::NotUpdatable) && !FolderWritable(path)) {
        return Error(err::CannotOpen, "The database engine cannot open the file '" + path +
                                          "': its folder cannot be written, and the database "
                                          "keeps its journal files there.");
    }
    switch (number) {
        case err::RowLocked:
        case err::CannotOpen:
            return Error::Of(err::CannotOpen, path);
        case err::UnrecognizedFormat:
            return Error::Of(err::UnrecognizedFormat, path);
        default:
            return e;
    }
}

}  // namespace

int Workspace::DatabasesCount() const {
    return static_cast<int>(
        std::count_if(impl_->databases.begin(), impl_->databases.end(), [](const auto& w) {
            const auto db = w.lock();
            return db && db->conn;
        }));
}

void Workspace::Close() {
    const auto databases = impl_->databases;
    for (const auto& w : databases) {
        if (const auto db = w.lock()) {
            db->Close();
        }
    }
    impl_->databases.clear();
}

DBEngine::DBEngine()
    : workspace_(std::make_unique<Workspace>(std::make_shared<Workspace::Impl>())) {}

DBEngine::~DBEngine() = default;

Workspace& DBEngine::Workspaces(int index) {
    if (index != 0) {
        throw Error::Of(err::ItemNotFound, "workspace " + std::to_string(index));
    }
    return *workspace_;
}

void DBEngine::WhileWorking(std::function<void()> each, int steps) {
    whileWorking_ = each ? std::make_shared<const std::function<void()>>(std::move(each)) : nullptr;
    whileWorkingSteps_ = steps;
    for (const auto& w : workspace_->impl_->databases) {
        if (const auto db = w.lock(); db && db->conn) {
            db->conn->WhileWorking(whileWorking_, steps);
        }
    }
}

Database DBEngine::Register(std::shared_ptr<Database::Impl> impl) {
    impl->conn->WhileWorking(whileWorking_, whileWorkingSteps_);
    auto& list = workspace_->impl_->databases;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
    list.push_back(impl);
    return Database(std::move(impl));
}

Database DBEngine::OpenDatabase(const std::string& given, Journal journal) {
    // File names match without regard to letter case, as on the host's
    // system.
    const auto found = platform::FindNoCase(given);
    std::error_code ec;
    if (!found || !std::filesystem::is_regular_file(*found, ec)) {
        throw Error::Of(err::FileNotFound, given);
    }
    const std::string path = found->string();
    if (std::filesystem::file_size(path, ec) == 0) {
        throw Error::Of(err::UnrecognizedFormat, path);
    }
    auto conn = std::make_unique<sqlite::Connection>(path, SQLITE_OPEN_READWRITE);
    try {
        sqlite::Statement probe(conn->get(), "SELECT count(*) FROM sqlite_master", false);
        sqlite::StatementUse use(probe);
        probe.Step();
    } catch (const Error& e) {
        throw ReadError(e, path);
    }
    try {
        Configure(*conn, journal);
    } catch (const Error& e) {
        // Another connection is switching the journal at this moment: it
        // ends in WAL anyway.
        if (e.number() != err::RowLocked) {
            throw;
        }
    }
    return Register(std::make_shared<Database::Impl>(path, std::move(conn)));
}

Database DBEngine::CreateDatabase(const std::string& given, std::string_view locale, int options,
                                  Journal journal) {
    const std::string path = platform::ResolveNoCase(given).string();
    if (!ValidLocale(locale) || !ValidOptions(options)) {
        throw Error::Of(err::InvalidArgument, std::string(locale) + " " + std::to_string(options));
    }
    std::error_code ec;
    if (platform::FindNoCase(path)) {
        throw Error::Of(err::DatabaseExists);
    }
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        throw Error::Of(err::InvalidPath, parent.string());
    }
    auto conn =
        std::make_unique<sqlite::Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Configure(*conn, journal);
    return Register(std::make_shared<Database::Impl>(path, std::move(conn)));
}

}  // namespace dao
