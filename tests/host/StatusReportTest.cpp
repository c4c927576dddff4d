// The cause a failed import is summed up by, read from the run's log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/StatusReport.h"
#include "tests/support/TempDir.h"

namespace {

TEST(StatusReport, ADatabaseErrorIsNamedByItsCauseWithTheFileOrFieldItConcerns) {
    testsupport::TempDir dir;
    const std::string base = (dir / "host.mdb").string();
    const host::ImportPaths rutas{base, (dir / "jwr").string(), (dir / "ficheros").string(),
                                  dir.path(), "articulo.bal"};
    struct Caso {
        int estado;
        std::vector<std::string> lineas;
        std::string causa;
    };
    const Caso casos[] = {
        {18,
         {"Salida por Error. Error:3027 --> Cannot update. Database or object is read-only."},
         "the database is read-only (error 3027): " + base},
        {18,
         {"Salida por Error. Error:3026 --> Not enough space on disk."},
         "the disk is full (error 3026): " + base},
        {18,
         {"Salida por Error. Error:3163 --> The field is too small to accept the amount of data "
          "you attempted to add. Try inserting or pasting less data. (field 'des_plu1')"},
         "a value is longer than its field (error 3163): field des_plu1"},
        {11,
         {"Salida por ErrorBase. Error:3051 --> The database engine cannot open the file "
          "'host.mdb'."},
         "the database file cannot be opened (error 3051): " + base},
        {11,
         {"Salida por ErrorBase. Error:3051 --> The database engine cannot open the file "
          "'host.mdb': its folder cannot be written, and the database keeps its journal files "
          "there."},
         "the database's folder cannot be written (error 3051): " + base},
        // The first line that tells a cause gives it.
        {18,
         {"Error:3260 --> Could not update; currently locked by another session.",
          "Salida por Error. Error:3027 --> Cannot update."},
         "the database stayed locked by another session (error 3260): " + base},
        // Lines that tell no known cause leave the status's meaning.
        {18, {"(TrataDato)Err:Type mismatch"}, "bad layout or data"},
        {12, {"Error:62 --> Input past end of file"}, "run-time error"},
        {18, {}, "bad layout or data"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.causa);
        EXPECT_EQ(host::FailureCause(caso.estado, caso.lineas, rutas), caso.causa);
    }
}

}  // namespace
