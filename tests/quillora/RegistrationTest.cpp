// Registration: the record the library writes about itself, what
// unregistration leaves, and records that are missing, broken or changed by
// two at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "import_control/Quillora.h"
#include "import_control/com/RegistrationRecord.h"
#include "import_control/com/TypeLibrary.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kClase = "CLSID\\{D643715A-6AAD-4167-B7CC-2474904357B3}";
constexpr const char* kTipos = "TypeLib\\{8E18C333-4F9B-4D39-9156-28B0B3BF9E99}\\1.0";

class Registro : public ::testing::Test {
  protected:
    // Each test points the library at its own record inside a temporary folder. The "datos" folder
    // does not exist until something creates it.
    void SetUp() override { setenv("QUILLORA_REGISTRY", ruta.c_str(), 1); }
    void TearDown() override { unsetenv("QUILLORA_REGISTRY"); }

    quillora::Registro Leer() const { return quillora::LeerRegistro(ruta); }

    // `dir` is declared before `ruta`, so the folder exists by the time `ruta` is built from it.
    testsupport::TempDir dir;
    fs::path ruta = dir / "datos" / "registry.txt";
};

// This is another server's record: one key with two values, written in the record's own form of a
// comment, a bracketed key and name=value lines.
const char* const kAjeno =
    "; another server\n"
    "[CLSID\\{00000000-1111-2222-3333-444444444444}]\n"
    "@=Otro\n"
    "InprocServer32=/usr/lib/libotro.so\n";

// The identifiers a host compiles in from Quillora.h are the ones the class is
// known by everywhere else.
TEST(Identidad, TheHeadersIdentifiersAreTheClasssOwn) {
    // The GUIDs are held by reference to the header's own constants, so the test checks those
    // constants and not copies.
    const struct {
        const GUID& guid;
        const char* texto;
    } casos[] = {
        {LIBID_ImportadorVESK, "{8E18C333-4F9B-4D39-9156-28B0B3BF9E99}"},
        {IID__ControlImportVesk, "{BDB6F507-09CF-4F61-A721-8560DA5B9E77}"},
        {DIID___ControlImportVesk, "{BDAE7A30-1F74-428A-AEC4-A72162BDEDDF}"},
        {CLSID_ControlImportVesk, "{D643715A-6AAD-4167-B7CC-2474904357B3}"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(quillora::TextoGuid(caso.guid), caso.texto);
    }
}

TEST_F(Registro, RegistrationWritesTheClassItsProgIdAndItsTypeLibrary) {
    ASSERT_EQ(DllRegisterServer(), S_OK);
    const quillora::Registro registro = Leer();
    const quillora::Clave* clase = registro.Buscar(kClase);
    ASSERT_NE(clase, nullptr);
    // value_or("") keeps the checks running when InprocServer32 is missing; the empty path then
    // fails them.
    const std::string biblioteca = clase->Valor("InprocServer32").value_or("");
    EXPECT_TRUE(fs::path(biblioteca).is_absolute());
    EXPECT_TRUE(fs::exists(biblioteca));
    EXPECT_EQ(clase->Valor("ThreadingModel"), "Apartment");
    EXPECT_EQ(clase->Valor("ProgID"), "ImportadorVESK.ControlImportVesk");
    EXPECT_EQ(clase->Valor("Version"), "1.4.9");
    EXPECT_EQ(clase->Valor("TypeLib"), "{8E18C333-4F9B-4D39-9156-28B0B3BF9E99}");
    const quillora::Clave* tipos = registro.Buscar(kTipos);
    ASSERT_NE(tipos, nullptr);
    EXPECT_EQ(tipos->Valor("@"), "Importación de Artículos");
    EXPECT_EQ(tipos->Valor("Name"), "ImportadorVESK");
    // The ProgID is given in lower case, and the lookup still finds it, ignoring letter case.
    const auto servidor = quillora::BuscarProgID(registro, "importadorvesk.controlimportvesk");
    ASSERT_TRUE(servidor);
    EXPECT_EQ(servidor->clsid, "{D643715A-6AAD-4167-B7CC-2474904357B3}");
    EXPECT_EQ(servidor->biblioteca, biblioteca);
    EXPECT_NE(registro.Buscar("Interface\\{BDB6F507-09CF-4F61-A721-8560DA5B9E77}"), nullptr);
    EXPECT_NE(registro.Buscar("Interface\\{BDAE7A30-1F74-428A-AEC4-A72162BDEDDF}"), nullptr);
}

TEST_F(Registro, OtherServersEntriesStayThroughRegistrationAndUnregistration) {
    fs::create_directories(ruta.parent_path());
    testsupport::writeBytes(ruta, kAjeno);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // The 6 keys are the foreign one plus the five this library writes. Registering a second time
    // replaces those five rather than adding five more.
    EXPECT_EQ(Leer().claves.size(), 6U);  // registered once, beside the other
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    const quillora::Registro registro = Leer();
    ASSERT_EQ(registro.claves.size(), 1U);
    EXPECT_EQ(registro.claves[0].Valor("InprocServer32"), "/usr/lib/libotro.so");
    EXPECT_FALSE(quillora::BuscarProgID(registro, "ImportadorVESK.ControlImportVesk"));
}

TEST_F(Registro, AMissingRecordIsEmpty) {
    // Unregistering with no record answers S_OK and does not create the file.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_FALSE(fs::exists(ruta));
    EXPECT_TRUE(Leer().claves.empty());
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_TRUE(fs::exists(ruta));
}

TEST_F(Registro, ABrokenRecordIsNeitherUsedNorWrittenOver) {
    fs::create_directories(ruta.parent_path());
    const std::string roto = std::string(kAjeno) + "not a line of the record\n";
    testsupport::writeBytes(ruta, roto);
    // The broken line is the fifth, after kAjeno's four. Both calls refuse with SELFREG_E_CLASS
    // and leave the file byte for byte as it was.
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(testsupport::readBytes(ruta), roto);
    try {
        Leer();
        ADD_FAILURE() << "a broken record was read";
    } catch (const quillora::RegistroRoto& error) {
        EXPECT_EQ(error.linea(), 5);
    }
    // Other broken forms: a value before any key, an unclosed key, a value with no name, and an
    // empty key name.
    for (const char* texto : {"@=sin clave\n", "[sin cierre\n", "[a]\n=sin nombre\n", "[]\n"}) {
        EXPECT_THROW(quillora::LeerTexto(texto), quillora::RegistroRoto) << texto;
    }
}

TEST_F(Registro, ChangesAtOnceAreAllKeptAndLeaveAWholeRecord) {
    std::vector<std::thread> hilos;
    // Eight threads each add five keys with distinct names, 40 in all; if any change were lost to
    // another thread's rewrite, the count would come out lower.
    for (int i = 0; i < 8; ++i) {
        hilos.emplace_back([this, i] {
            for (int vez = 0; vez < 5; ++vez) {
                quillora::CambiarRegistro(ruta, [&](quillora::Registro& r) {
                    r.Poner({"Servidor" + std::to_string(i) + "." + std::to_string(vez),
                             {{"@", std::string(200, 'x')}}});
                });
            }
        });
    }
    for (std::thread& hilo : hilos)
        hilo.join();
    EXPECT_EQ(Leer().claves.size(), 40U);
    // Only the record and its lock file may remain in the folder, so no temporary file may be left
    // behind.
    for (const auto& entrada : fs::directory_iterator(ruta.parent_path())) {
        const std::string nombre = entrada.path().filename().string();
        EXPECT_TRUE(nombre == "registry.txt" || nombre == "registry.txt.lock") << nombre;
    }
}

TEST_F(Registro, TheRecordIsFoundUnderTheUsersDataFolder) {
    unsetenv("QUILLORA_REGISTRY");
    const char* datos = std::getenv("XDG_DATA_HOME");
    // The pointer from getenv may not survive the setenv below, so the value is copied before it
    // is replaced, then restored or unset afterwards.
    const std::string guardado = datos != nullptr ? datos : "";
    setenv("XDG_DATA_HOME", "/datos/usuario", 1);
    // With QUILLORA_REGISTRY unset, the path is XDG_DATA_HOME/quillora/registry.txt.
    EXPECT_EQ(quillora::RutaRegistro(), fs::path("/datos/usuario/quillora/registry.txt"));
    if (datos != nullptr) {
        setenv("XDG_DATA_HOME", guardado.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
