#include "dbaccess/WatchedFiles.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/Aside.h"

namespace dao::sqlite {

namespace {

constexpr const char* kName = "quillora-watched";

// A file as SQLite sees it: its methods first, then the watch, then the
// file of the default file system that does the work.
struct WatchedFile {
    sqlite3_file base;
    std::shared_ptr<FileWatch> watch;
};
static_assert(std::is_standard_layout_v<WatchedFile>, "SQLite reads `base` at the start");

constexpr int kInnerOffset =
    static_cast<int>((sizeof(WatchedFile) + alignof(std::max_align_t) - 1) /
                     alignof(std::max_align_t) * alignof(std::max_align_t));

sqlite3_vfs* Default(sqlite3_vfs* shim) {
    return static_cast<sqlite3_vfs*>(shim->pAppData);
}

WatchedFile* Outer(sqlite3_file* file) {
    return std::launder(reinterpret_cast<WatchedFile*>(file));
}

sqlite3_file* Inner(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kInnerOffset);
}

// Counts one read, write or truncation of the file.
void Operation(sqlite3_file* file) {
    FileWatch* watch = Outer(file)->watch.get();
    if (watch == nullptr || !watch->each || ++watch->operations < kFileOperationsPerCall) {
        return;
    }
    watch->operations = 0;
    CallWhileWorking(*watch->each);
}

int Close(sqlite3_file* file) {
    sqlite3_file* inner = Inner(file);
    const int rc = inner->pMethods->xClose(inner);
    Outer(file)->~WatchedFile();
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    Operation(file);
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xRead(inner, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    Operation(file);
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xWrite(inner, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    Operation(file);
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xTruncate(inner, size);
}

// A flush to disk is one call that may block for a good part of a second:
// with a watch it runs on a helper thread, `each` called meanwhile.
int Sync(sqlite3_file* file, int flags) {
    sqlite3_file* inner = Inner(file);
    const FileWatch* watch = Outer(file)->watch.get();
    if (watch == nullptr || !watch->each) {
        return inner->pMethods->xSync(inner, flags);
    }
    const std::shared_ptr<const std::function<void()>> each = watch->each;
    int rc = SQLITE_OK;
    bool flushed = false;
    try {
        platform::RunAside(
            [&] {
                rc = inner->pMethods->xSync(inner, flags);
                flushed = true;
            },
            *each, std::chrono::milliseconds(kFlushCallMs));
    } catch (...) {
        // No room for the helper: the flush is made here.
    }
    return flushed ? rc : inner->pMethods->xSync(inner, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xFileSize(inner, size);
}

int Lock(sqlite3_file* file, int level) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xLock(inner, level);
}

int Unlock(sqlite3_file* file, int level) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xUnlock(inner, level);
}

int CheckReservedLock(sqlite3_file* file, int* held) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xCheckReservedLock(inner, held);
}

int FileControl(sqlite3_file* file, int op, void* argument) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xFileControl(inner, op, argument);
}

int SectorSize(sqlite3_file* file) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xSectorSize(inner);
}

int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xDeviceCharacteristics(inner);
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmMap(inner, region, size, extend, memory);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmLock(inner, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) {
    sqlite3_file* inner = Inner(file);
    inner->pMethods->xShmBarrier(inner);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** memory) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xFetch(inner, offset, amount, memory);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* memory) {
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xUnfetch(inner, offset, memory);
}

// The methods of a watched file, one set per version of the methods of the
// default file system's files: SQLite calls only what the version it reads
// names, and so only what the file below has.
constexpr sqlite3_io_methods MethodsOfVersion(int version) {
    return {version,
            &Close,
            &Read,
            &Write,
            &Truncate,
            &Sync,
            &FileSize,
            &Lock,
            &Unlock,
            &CheckReservedLock,
            &FileControl,
            &SectorSize,
            &DeviceCharacteristics,
            &ShmMap,
            &ShmLock,
            &ShmBarrier,
            &ShmUnmap,
            &Fetch,
            &Unfetch};
}

constexpr sqlite3_io_methods kMethods[] = {MethodsOfVersion(1), MethodsOfVersion(2),
                                           MethodsOfVersion(3)};

// The file as a watched one; nullptr for a file opened otherwise.
WatchedFile* AsWatched(sqlite3_file* file) {
    if (file == nullptr ||
        std::none_of(std::begin(kMethods), std::end(kMethods),
                     [file](const sqlite3_io_methods& m) { return file->pMethods == &m; })) {
        return nullptr;
    }
    return Outer(file);
}

// A journal or write-ahead log takes the watch of its database's file.
int Open(sqlite3_vfs* shim, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* below = Default(shim);
    WatchedFile* watched = new (file) WatchedFile{};
    sqlite3_file* inner = Inner(file);
    inner->pMethods = nullptr;
    const int rc = below->xOpen(below, name, inner, flags, outFlags);
    if (inner->pMethods == nullptr) {
        watched->~WatchedFile();
        file->pMethods = nullptr;
        return rc;
    }
    if (name != nullptr && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0) {
        if (const WatchedFile* database = AsWatched(sqlite3_database_file_object(name))) {
            watched->watch = database->watch;
        }
    }
    watched->base.pMethods = &kMethods[std::clamp(inner->pMethods->iVersion, 1, 3) - 1];
    return rc;
}

// Every other call of the file system goes to the default one as it is.
sqlite3_vfs Shim(sqlite3_vfs* below) {
    sqlite3_vfs shim{};
    shim.iVersion = std::min(below->iVersion, 3);
    shim.szOsFile = kInnerOffset + below->szOsFile;
    shim.mxPathname = below->mxPathname;
    shim.zName = kName;
    shim.pAppData = below;
    shim.xOpen = &Open;
    shim.xDelete = [](sqlite3_vfs* s, const char* name, int syncDir) {
        return Default(s)->xDelete(Default(s), name, syncDir);
    };
    shim.xAccess = [](sqlite3_vfs* s, const char* name, int flags, int* result) {
        return Default(s)->xAccess(Default(s), name, flags, result);
    };
    shim.xFullPathname = [](sqlite3_vfs* s, const char* name, int size, char* out) {
        return Default(s)->xFullPathname(Default(s), name, size, out);
    };
    shim.xDlOpen = [](sqlite3_vfs* s, const char* name) {
        return Default(s)->xDlOpen(Default(s), name);
    };
    shim.xDlError = [](sqlite3_vfs* s, int size, char* message) {
        Default(s)->xDlError(Default(s), size, message);
    };
    shim.xDlSym = [](sqlite3_vfs* s, void* library, const char* symbol) {
        return Default(s)->xDlSym(Default(s), library, symbol);
    };
    shim.xDlClose = [](sqlite3_vfs* s, void* library) {
        Default(s)->xDlClose(Default(s), library);
    };
    shim.xRandomness = [](sqlite3_vfs* s, int size, char* out) {
        return Default(s)->xRandomness(Default(s), size, out);
    };
    shim.xSleep = [](sqlite3_vfs* s, int microseconds) {
        return Default(s)->xSleep(Default(s), microseconds);
    };
    shim.xCurrentTime = [](sqlite3_vfs* s, double* now) {
        return Default(s)->xCurrentTime(Default(s), now);
    };
    shim.xGetLastError = [](sqlite3_vfs* s, int size, char* message) {
        return Default(s)->xGetLastError(Default(s), size, message);
    };
    if (shim.iVersion >= 2) {
        shim.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* now) {
            return Default(s)->xCurrentTimeInt64(Default(s), now);
        };
    }
    if (shim.iVersion >= 3) {
        shim.xSetSystemCall = [](sqlite3_vfs* s, const char* name, sqlite3_syscall_ptr call) {
            return Default(s)->xSetSystemCall(Default(s), name, call);
        };
        shim.xGetSystemCall = [](sqlite3_vfs* s, const char* name) {
            return Default(s)->xGetSystemCall(Default(s), name);
        };
        shim.xNextSystemCall = [](sqlite3_vfs* s, const char* name) {
            return Default(s)->xNextSystemCall(Default(s), name);
        };
    }
    return shim;
}

}  // namespace

void CallWhileWorking(const std::function<void()>& each) {
    try {
        each();
    } catch (...) {
        // Dropped, see above.
    }
}

const char* WatchingFileSystem() {
    // SQLite finds its file systems by name in a list of its own for the
    // whole process: the shim is one object, made and registered once, then
    // left to SQLite. Without it the connections open their files as they
    // are, unwatched.
    static sqlite3_vfs shim = Shim(sqlite3_vfs_find(nullptr));
    static const bool registered = sqlite3_vfs_register(&shim, 0) == SQLITE_OK;
    return registered ? kName : nullptr;
}

void WatchFiles(sqlite3* db, const std::shared_ptr<FileWatch>& watch) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK) {
        return;
    }
    if (WatchedFile* watched = AsWatched(file)) {
        watched->watch = watch;
    }
}

}  // namespace dao::sqlite
