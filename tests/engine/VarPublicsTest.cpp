/*
 * Tests the per-thread import state. engine::Estado() hands each thread one VarPublics instance
 * and one database engine. InicializarEstadoControl puts back a fixed set of defaults and probes
 * the application folder for side files, and FijarIdioma folds host language codes. Tests built on
 * EstadoDeHilo start from a default-constructed state for the thread and leave one behind. Plain
 * TEST cases build their own VarPublics or only read the thread's engine. Side-file cases create
 * empty files in a temporary folder, run the probe and compare the set of flags that came on.
 */
#include "import_engine/VarPublics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "resources/Textos.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"

namespace {

using VarPublicsDeHilo = testsupport::EstadoDeHilo;

TEST_F(VarPublicsDeHilo, EveryControlInstanceOfAThreadSeesOneState) {
    engine::VarPublics& primera = engine::Estado();
    engine::VarPublics& segunda = engine::Estado();
    primera.PathBase = "/datos/host.mdb";
    // Two calls on one thread give the same object, so a value written through one reference is
    // read back through the other.
    EXPECT_EQ(&primera, &segunda);
    EXPECT_EQ(segunda.PathBase, "/datos/host.mdb");
}

TEST_F(VarPublicsDeHilo, AnotherThreadStartsFromEmptyValues) {
    engine::Estado().PathBase = "/datos/host.mdb";
    engine::Estado().EstadoImportacion = 4;
    engine::VarPublics vista;
    // The other thread's values are copied into a local inside the lambda, so the checks run on
    // this thread after join. They must be the default values even though this thread set PathBase
    // and EstadoImportacion.
    std::thread([&vista] {
        const engine::VarPublics& otra = engine::Estado();
        vista.PathBase = otra.PathBase;
        vista.EstadoImportacion = otra.EstadoImportacion;
        vista.Idioma = otra.Idioma;
    }).join();
    EXPECT_EQ(vista.PathBase, "");
    EXPECT_EQ(vista.EstadoImportacion, 0);
    EXPECT_EQ(vista.Idioma, 0);
}

TEST(VarPublics, EachThreadHasItsOwnDatabaseEngine) {
    dao::DBEngine* primero = &engine::Estado().Motor();
    EXPECT_EQ(&engine::Estado().Motor(), primero);
    dao::DBEngine* otroHilo = nullptr;
    // The other thread's engine address is taken before that thread ends and is only compared,
    // never dereferenced.
    std::thread([&otroHilo] { otroHilo = &engine::Estado().Motor(); }).join();
    EXPECT_NE(otroHilo, primero);
}

TEST(VarPublics, IdiomaAbove2000IsStoredAsEnglish) {
    struct Caso {
        std::int16_t dado;
        std::int16_t guardado;
    };
    // Only values strictly above 2000 are folded: 2001, 3000 and 32767 become 1000, while 2000,
    // 1000, 0 and -5 are stored unchanged.
    for (const Caso& caso : {Caso{2001, 1000}, Caso{3000, 1000}, Caso{32767, 1000},
                             Caso{2000, 2000}, Caso{0, 0}, Caso{-5, -5}, Caso{1000, 1000}}) {
        engine::VarPublics estado;
        engine::FijarIdioma(estado, caso.dado);
        EXPECT_EQ(estado.Idioma, caso.guardado) << caso.dado;
    }
}

}  // namespace

namespace {

using testsupport::TempDir;

// Parent folders are made first, so cases such as "etc/modifica.bal.fia" can place a file below
// the application folder.
void Crear(const TempDir& carpeta, const std::string& relativo) {
    std::filesystem::create_directories((carpeta / relativo).parent_path());
    testsupport::writeBytes(carpeta / relativo, "");
}

TEST_F(VarPublicsDeHilo, AHostLanguageAbove2000ShowsTheEnglishTexts) {
    // The one-argument overload acts on this thread's state, which the fixture exposes as estado;
    // 3000 is stored as 1000, whose text at this offset is English.
    engine::FijarIdioma(3000);
    EXPECT_EQ(resources::Texto(estado.Idioma + 745), "File");
}

TEST(VarPublics, CreationSetsTheDefaults) {
    TempDir app;
    engine::VarPublics e;
    // Setting a nonzero value first shows that initialisation clears it, rather than it merely
    // being zero from construction.
    e.activarX7COD = 3;
    engine::InicializarEstadoControl(e, app.path());
    EXPECT_FALSE(e.SubFijas);
    EXPECT_FALSE(e.FamFijas);
    EXPECT_TRUE(e.MuestraMensajes);
    EXPECT_EQ(e.NumeroDecimales, 0);
    EXPECT_FALSE(e.Euros);
    EXPECT_EQ(e.Idioma, 1000);
    EXPECT_EQ(e.FactorEuro, 166.386);
    EXPECT_EQ(e.EstadoImportacion, 4);
    EXPECT_FALSE(e.RechazarPrecioCero);
    EXPECT_TRUE(e.MostrarFormulario);
    EXPECT_EQ(e.activarX7COD, 0);
}

TEST_F(VarPublicsDeHilo, SecondCreationResetsTheDefaultsButNotTheOtherOptions) {
    TempDir app;
    engine::VarPublics& primera = engine::Estado();
    engine::InicializarEstadoControl(primera, app.path());
    primera.PathBase = "/datos/host.mdb";
    primera.ActivarLog = true;
    primera.MuestraMensajes = false;
    engine::FijarIdioma(primera, 0);
    primera.EstadoImportacion = 18;
    primera.NumeroDecimales = 2;

    // Estado() returns the same object again, so the second call runs on the values set above. It
    // restores the defaults it owns (messages, language, import state, decimals), while PathBase
    // and ActivarLog keep what was set.
    engine::VarPublics& segunda = engine::Estado();
    engine::InicializarEstadoControl(segunda, app.path());
    EXPECT_EQ(segunda.PathBase, "/datos/host.mdb");
    EXPECT_TRUE(segunda.ActivarLog);
    EXPECT_TRUE(segunda.MuestraMensajes);
    EXPECT_EQ(segunda.Idioma, 1000);
    EXPECT_EQ(segunda.EstadoImportacion, 4);
    EXPECT_EQ(segunda.NumeroDecimales, 0);
}

using Flags = std::set<std::string>;

// The names of the side-file flags that are on.
Flags Leidas(const engine::VarPublics& e) {
    // Turning the flags into a set of names lets a failed comparison print which flags differ.
    const std::pair<const char*, bool> flags[] = {{"ModoTavole", e.ModoTavole},
                                                  {"NoText", e.NoText},
                                                  {"TaraEnGramos", e.TaraEnGramos},
                                                  {"TaraAnulada", e.TaraAnulada},
                                                  {"ModoTest", e.ModoTest},
                                                  {"AsigFam", e.AsigFam},
                                                  {"FamPlu", e.FamPlu},
                                                  {"ModoRundiel", e.ModoRundiel},
                                                  {"ModificaBal", e.ModificaBal}};
    Flags activas;
    for (const auto& [nombre, activa] : flags) {
        if (activa) {
            activas.insert(nombre);
        }
    }
    return activas;
}

TEST(VarPublics, SideFileProbesFollowTheFilesFoundLetterCaseAside) {
    struct Caso {
        std::vector<std::string> ficheros;
        Flags esperadas;
    };
    // Names match in any letter case, and pelmari.cfg turns on AsigFam just as asigfam.cfg does.
    // ModificaBal needs both modifica.bal.fia and articulo.bal.fia in an etc folder of any case.
    // Either file alone, or both at the top level, leaves it off, and an empty folder turns
    // nothing on.
    const std::vector<Caso> casos = {
        {{}, {}},
        {{"tavole.tav", "notext.txt"}, {"ModoTavole", "NoText"}},
        {{"KFR.TXT", "kfrnot.txt"}, {"TaraEnGramos", "TaraAnulada"}},
        {{"test.tst", "famplu.pos", "rundiel.imp"}, {"ModoTest", "FamPlu", "ModoRundiel"}},
        {{"asigfam.cfg"}, {"AsigFam"}},
        {{"pelmari.cfg"}, {"AsigFam"}},
        {{"etc/modifica.bal.fia"}, {}},
        {{"ETC/articulo.bal.fia"}, {}},
        {{"etc/modifica.bal.fia", "etc/Articulo.BAL.FIA"}, {"ModificaBal"}},
        {{"modifica.bal.fia", "articulo.bal.fia"}, {}},
    };
    for (const Caso& caso : casos) {
        TempDir app;
        for (const std::string& fichero : caso.ficheros) {
            Crear(app, fichero);
        }
        engine::VarPublics e;
        engine::ProbarFicherosLaterales(e, app.path());
        EXPECT_EQ(Leidas(e), caso.esperadas) << ::testing::PrintToString(caso.ficheros);
    }
}

TEST(VarPublics, TareFlagsSurviveTheirFilesWhileOthersFollowThem) {
    TempDir app;
    for (const char* fichero : {"kfr.txt", "kfrnot.txt", "TAVOLE.TAV", "rundiel.imp"}) {
        Crear(app, fichero);
    }
    engine::VarPublics e;
    // The first initialisation turns four flags on; the files are then removed and initialisation
    // runs again on the same object. ModoTavole and ModoRundiel go off with their files, but the
    // tare flags keep their value, so the probe sets those two when their files exist and does not
    // clear them when the files are gone.
    engine::InicializarEstadoControl(e, app.path());
    for (const auto& entrada : std::filesystem::directory_iterator(app.path())) {
        std::filesystem::remove(entrada.path());
    }
    engine::InicializarEstadoControl(e, app.path());
    EXPECT_EQ(Leidas(e), (Flags{"TaraEnGramos", "TaraAnulada"}));
}

}  // namespace
