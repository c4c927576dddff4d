// The cause a failed import is summed up by, from what the engine recorded.

#include <gtest/gtest.h>

#include <string>

#include "host/StatusReport.h"
#include "tests/support/TempDir.h"

namespace {

engine::CausaFin Causa(std::int16_t estado, engine::MotivoFin motivo, engine::DatosError error) {
    engine::CausaFin causa;
    causa.estado = estado;
    causa.motivo = motivo;
    causa.error = std::move(error);
    return causa;
}

TEST(StatusReport, AnErrorIsNamedByItsCauseWithTheFileOrFieldItConcerns) {
    testsupport::TempDir dir;
    const std::string base = (dir / "host.mdb").string();
    const host::ImportPaths rutas{base,       (dir / "jwr").string(), (dir / "ficheros").string(),
                                  dir.path(), "which --app-dir sets", "articulo.bal"};
    using engine::MotivoFin;
    engine::CausaFin enLinea = Causa(18, MotivoFin::ErrorEnLinea, {3026, "Not enough space"});
    enLinea.entrada = dir / "ficheros" / "articulo.bal";
    enLinea.lineaEntrada = 22;
    struct Caso {
        int estado;
        engine::CausaFin causa;
        std::string texto;
    };
    const Caso casos[] = {
        {18,
         Causa(18, MotivoFin::ErrorEnLinea,
               {3027, "Cannot update. Database or object is read-only."}),
         "the database is read-only (error 3027): " + base},
        {18, enLinea,
         "the disk is full (error 3026): " + base + ", on line 22 of the input file " +
             (dir / "ficheros" / "articulo.bal").string()},
        // The column comes with the error, not out of its text.
        {18, Causa(18, MotivoFin::ErrorEnLinea, {3163, "The field is too small.", "des_plu1"}),
         "a value is longer than its field (error 3163): field des_plu1"},
        {11, Causa(11, MotivoFin::BaseDeDatos, {3051, "cannot open"}),
         "the database file cannot be opened (error 3051): " + base},
        {11, Causa(11, MotivoFin::BaseDeDatos, {3999, "Something else"}),
         "the database cannot be opened (Something else (error 3999)): " + base},
        {12,
         Causa(12, MotivoFin::ErrorEjecucion,
               {62, "Input past end of file", {}, dir / "app" / "pormendi.txt"}),
         "a run-time error: Input past end of file (error 62): " +
             (dir / "app" / "pormendi.txt").string()},
        {12, Causa(12, MotivoFin::ErrorEjecucion, {3260, "locked"}),
         "the database stayed locked by another session (error 3260): " + base},
        // A cause recorded for another status than the one the run ended
        // with (a Cancel pressed afterwards) is not the one to tell.
        {2, Causa(18, MotivoFin::ErrorEnLinea, {3026, "Not enough space"}),
         "cancelled by the user"},
        {18, {}, "bad layout or data"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(host::FailureCause(caso.estado, caso.causa, rutas), caso.texto);
    }
}

// The folder a result file cannot be made in is named with what chose it.
TEST(StatusReport, TheApplicationFolderIsNamedWithWhatChoseIt) {
    EXPECT_EQ(host::ApplicationFolderSource(true), "which --app-dir sets");
    const char* antes = std::getenv("QUILLORA_APP_DIR");
    const std::string guardado = antes != nullptr ? antes : "";
    setenv("QUILLORA_APP_DIR", "/srv/app", 1);
    EXPECT_EQ(host::ApplicationFolderSource(false), "which QUILLORA_APP_DIR sets");
    unsetenv("QUILLORA_APP_DIR");
    EXPECT_EQ(host::ApplicationFolderSource(false), "the folder of this program");
    if (antes != nullptr)
        setenv("QUILLORA_APP_DIR", guardado.c_str(), 1);
}

}  // namespace
