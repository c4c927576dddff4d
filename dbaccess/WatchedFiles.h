#pragma once

// The files of a connection, watched while the engine reads, writes and
// flushes them. Some of the engine's work happens in one step of its
// virtual machine, so that its progress handler is not called while it
// runs: a commit writing thousands of pages to the journal, a table emptied
// page by page, a checkpoint, a flush to disk. A program that keeps a window
// painted through its long statements (DBEngine::WhileWorking) needs a call
// there too, and gets it from the files themselves.
//
// Connections open their files through one shim over the default file
// system of SQLite: every operation goes to that file system as it would
// without it; a file whose connection is watched calls the connection's
// `each` every few reads, writes or truncations, and waits for a flush to
// disk on a helper thread while it calls `each` on its own.

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace dao::sqlite {

// What a connection's files call while the engine works on them: shared by
// the connection and every file it opens (its database, journal and
// write-ahead log), so that a change of `each` reaches files already open.
struct FileWatch {
    std::shared_ptr<const std::function<void()>> each;  // nothing: no calls
    int operations = 0;                                 // since the last call
};

// Reads, writes and truncations between two calls of `each`.
inline constexpr int kFileOperationsPerCall = 8;
// How often `each` is called while a flush to disk is waited for.
inline constexpr int kFlushCallMs = 20;

// Calls `each`, dropping what it throws: nothing may leave through the
// engine, whose work goes on.
void CallWhileWorking(const std::function<void()>& each);

// The name of the file system under which connections open their files to
// be watched (registered with SQLite on the first call).
const char* WatchingFileSystem();

// Hands `watch` to the main database file of `db`, opened under
// WatchingFileSystem(); the journal files the connection opens later take
// it from there. A connection opened otherwise is left as it is.
void WatchFiles(sqlite3* db, const std::shared_ptr<FileWatch>& watch);

}  // namespace dao::sqlite
