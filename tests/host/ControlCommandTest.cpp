// quillora-host register, unregister and control against the library this
// build makes, loaded as a host loads it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "host/CommandLine.h"
#include "host/HostSchema.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The exit code and both captured streams of one in-process run.
struct Salida {
    int codigo;
    std::string out;
    std::string err;
};

class OrdenControl : public ::testing::Test {
  protected:
    // Points the registry at a file inside this test's temporary folder, so register and
    // unregister write only there. The headless interface is asked for so that no window can open.
    void SetUp() override {
        setenv("QUILLORA_REGISTRY", registro.c_str(), 1);
        setenv("QUILLORA_APP_DIR", dir.path().c_str(), 1);
        setenv("QUILLORA_UI", "headless", 1);
    }
    // Clears the two variables that name paths inside the temporary folder, which goes away with
    // the fixture.
    void TearDown() override {
        unsetenv("QUILLORA_REGISTRY");
        unsetenv("QUILLORA_APP_DIR");
    }

    // Runs the command line in this process and returns its exit code with the text of both
    // streams.
    static Salida Correr(const host::Arguments& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int codigo = host::RunCommandLine(args, out, err);
        return {codigo, out.str(), err.str()};
    }

    testsupport::TempDir dir;
    // Declared after dir because it is built from dir's path, and members are initialised in
    // declaration order.
    fs::path registro = dir / "registry.txt";
    // The path of the library under test, given by the build as a macro.
    std::string biblioteca = QUILLORA_LIBRARY;
};

TEST_F(OrdenControl, ARegisteredControlIsCreatedByItsProgId) {
    // register must name the library and the registry file it wrote to, and exit with 0.
    const Salida registrada = Correr({"register", "--library", biblioteca});
    ASSERT_EQ(registrada.codigo, 0) << registrada.err;
    EXPECT_EQ(registrada.out, "registered " + biblioteca + " in " + registro.string() + "\n");
    // Without --library, control finds the library through its registry entry by ProgId. Only
    // --get prints, one name=value line per get in the order given, so the set and the call add
    // nothing to the output.
    const Salida control = Correr({"control", "--get", "version", "--set", "idioma=2001", "--get",
                                   "EXITO", "--call", "LblProgreso_Click", "--get", "Porcentaje"});
    EXPECT_EQ(control.codigo, 0) << control.err;
    EXPECT_EQ(control.out, "version=1.4.9\nEXITO=4\nPorcentaje=0\n");
    const Salida borrada = Correr({"unregister", "--library", biblioteca});
    ASSERT_EQ(borrada.codigo, 0) << borrada.err;
    EXPECT_EQ(borrada.out, "unregistered " + biblioteca + " from " + registro.string() + "\n");
    // After unregister, the same lookup fails with exit 1 and names both the ProgId and the
    // registry file.
    const Salida sinRegistro = Correr({"control", "--get", "version"});
    EXPECT_EQ(sinRegistro.codigo, 1);
    EXPECT_NE(sinRegistro.err.find("ImportadorVESK.ControlImportVesk is not registered in " +
                                   registro.string()),
              std::string::npos);
}

TEST_F(OrdenControl, AFailingActionStopsTheRunAndSaysWhy) {
    struct Caso {
        host::Arguments acciones;
        std::string out;
        std::string motivo;
    };
    // Actions run in order, and the first failure ends the run with exit 1. In the first case the
    // --get after the failing --set never prints; in the second, version has already printed
    // before Importa fails. The reason is the member's name followed by the dispatch error code.
    const Caso casos[] = {
        {{"--set", "NumeroDecimales=dos", "--get", "version"},
         "",
         "NumeroDecimales: DISP_E_TYPEMISMATCH"},
        {{"--get", "version", "--get", "Importa"},
         "version=1.4.9\n",
         "Importa: DISP_E_UNKNOWNNAME"},
        {{"--set", "Exito=0"}, "", "Exito: DISP_E_MEMBERNOTFOUND"},
        {{"--call", "Importar_Background"}, "", "Importar_Background: DISP_E_BADPARAMCOUNT"},
    };
    for (const Caso& caso : casos) {
        // Each case names the library directly, so no registry entry is needed.
        host::Arguments args{"control", "--library", biblioteca};
        args.insert(args.end(), caso.acciones.begin(), caso.acciones.end());
        const Salida salida = Correr(args);
        SCOPED_TRACE(caso.motivo);
        EXPECT_EQ(salida.codigo, 1);
        EXPECT_EQ(salida.out, caso.out);
        EXPECT_NE(salida.err.find("quillora-host control: " + caso.motivo), std::string::npos)
            << salida.err;
    }
}

TEST_F(OrdenControl, ABrokenRecordIsNamedWithItsLine) {
    testsupport::writeBytes(registro, "[a]\nno value here\n");
    const Salida registrada = Correr({"register", "--library", biblioteca});
    EXPECT_EQ(registrada.codigo, 1);
    EXPECT_NE(registrada.err.find("SELFREG_E_CLASS"), std::string::npos) << registrada.err;
    EXPECT_NE(registrada.err.find("is broken at line 2"), std::string::npos) << registrada.err;
    const Salida control = Correr({"control", "--get", "version"});
    EXPECT_EQ(control.codigo, 1);
    EXPECT_NE(control.err.find("is broken at line 2"), std::string::npos) << control.err;
}

TEST_F(OrdenControl, UnregisterWithNothingRegisteredSaysSo) {
    const Salida borrada = Correr({"unregister", "--library", biblioteca});
    EXPECT_EQ(borrada.codigo, 0) << borrada.err;
    EXPECT_EQ(borrada.out,
              "nothing to unregister: ImportadorVESK.ControlImportVesk is not "
              "registered in " +
                  registro.string() + "\n");
}

// A file that is no whole shared object of this machine is refused before
// the loader maps it (a copy cut short faults inside the loader).
TEST_F(OrdenControl, ALibraryFileIsCheckedBeforeItIsLoaded) {
    // The built library; its first 4096 bytes are reused below as a header with one field changed,
    // and the assert keeps those substr calls inside the file.
    const std::string entera = testsupport::readBytes(biblioteca);
    ASSERT_GT(entera.size(), 4096U);
    const auto copia = [this](const std::string& nombre, const std::string& bytes) {
        const fs::path ruta = dir / nombre;
        testsupport::writeBytes(ruta, bytes);
        return ruta;
    };
    // Headers of another machine or word size say so before any length is looked at.
    std::string otraMaquina = entera.substr(0, 4096);
    // XOR with 0x7F flips the low seven bits of the first byte of the two-byte machine field, so
    // the header names a different machine.
    otraMaquina[18] = static_cast<char>(otraMaquina[18] ^ 0x7F);  // e_machine
    std::string otroAncho = entera.substr(0, 4096);
    // 1 and 2 are the ELF class values for 32-bit and 64-bit objects, so this swap makes the
    // header claim the other word size.
    otroAncho[4] = static_cast<char>(otroAncho[4] == 1 ? 2 : 1);  // EI_CLASS
    fs::create_directory(dir / "carpeta.so");
    // Each path is paired with the part of the reason that must follow "cannot load <path>: ". For
    // the half copy only the prefix is checked, because its byte count depends on the size of the
    // built library.
    const std::pair<fs::path, std::string> casos[] = {
        // Cut inside the code, which the loader maps, and inside what it does not map.
        {copia("cortada.so", entera.substr(0, 100000)), "it is cut short: 100000 bytes"},
        {copia("mitad.so", entera.substr(0, entera.size() / 2)), "it is cut short: "},
        {copia("vacia.so", ""), "it is empty"},
        {copia("texto.so", "no library at all\n"), "it is no shared library (no ELF header)"},
        {copia("maquina.so", otraMaquina), "it is built for another kind of machine (ELF machine"},
        {copia("ancho.so", otroAncho), "it is built for another kind of machine (word size"},
        {dir / "carpeta.so", "it is a folder"},
        {dir / "falta.so", "there is no such file"},
    };
    for (const auto& [ruta, falta] : casos) {
        SCOPED_TRACE(ruta.filename().string());
        // Both commands that load a library must refuse every file in the same way with exit 1;
        // control gets a --get as well, so that its command line is valid.
        for (const char* orden : {"register", "control"}) {
            host::Arguments args{orden, "--library", ruta.string()};
            if (std::string_view(orden) == "control")
                args.insert(args.end(), {"--get", "version"});
            const Salida salida = Correr(args);
            EXPECT_EQ(salida.codigo, 1);
            EXPECT_NE(salida.err.find(": cannot load " + ruta.string() + ": " + falta),
                      std::string::npos)
                << salida.err;
        }
    }
}

TEST_F(OrdenControl, ABackgroundPollThatReadsZeroTellsTheFailureTheLogShows) {
    const fs::path jwr = dir / "jwr";
    fs::create_directories(jwr / "etc");
    // A host database plus a jwr folder whose etc folder holds no layout for otro.bal, so the
    // background import fails.
    host::CreateHostDatabase((dir / "h.mdb").string());
    // The three paths are set before the background call; --poll-exito then reads Exito.
    const Salida salida =
        Correr({"control", "--library", biblioteca, "--set", "PathBase=" + (dir / "h.mdb").string(),
                "--set", "pathjwr=" + jwr.string(), "--set", "PathFile=" + dir.path().string(),
                "--call", "Importar_Background=otro.bal", "--poll-exito"});
    EXPECT_EQ(salida.codigo, 0) << salida.err;
    EXPECT_EQ(salida.out, "Exito=0\n");
    // Exito cannot show the failure, so the command quotes the process log under the jwr folder;
    // the exit code is still 0.
    EXPECT_EQ(
        salida.err,
        "quillora-host control: the process log tells that the import failed (Exito reads 0 "
        "in background mode whatever the outcome):\n  Salida por NoExiste1.\n  process log: " +
            (jwr / "logsarnow.txt").string() + "\n");
}

TEST_F(OrdenControl, WrongCommandLinesExitWith64) {
    // Each line is malformed and must exit with 64. args.size() in the failure message tells which
    // line it was.
    for (const host::Arguments& args : {
             host::Arguments{"control"},
             host::Arguments{"control", "--library", "a.so", "--progid", "X.Y", "--poll-exito"},
             host::Arguments{"control", "--set", "PathBase"},
             host::Arguments{"control", "--get"},
             host::Arguments{"control", "--frobnicate", "x"},
             host::Arguments{"register", "--library"},
             host::Arguments{"unregister", "extra"},
             host::Arguments{"window", "--path-jwr", "j", "--path-file", "f"},
             host::Arguments{"window", "--path-base", "b", "--path-jwr", "j", "--path-file", "f",
                             "--muestra-mensajes", "si"},
             host::Arguments{"configure"},
             host::Arguments{"configure", "--path-jwr", "j", "--background"},
         }) {
        EXPECT_EQ(Correr(args).codigo, 64) << args.size();
    }
    // A well-formed control line whose library does not exist is a run failure (exit 1), not a
    // usage error.
    const Salida ausente =
        Correr({"control", "--library", "/no/such/libquillora.so", "--poll-exito"});
    EXPECT_EQ(ausente.codigo, 1);
    EXPECT_NE(ausente.err.find("cannot load /no/such/libquillora.so"), std::string::npos);
}

TEST_F(OrdenControl, WindowsNeedADisplayAndSayWhatIsSetInstead) {
    // With QUILLORA_UI=headless from SetUp, both window commands must exit with 69 and name that
    // variable as the reason.
    for (const host::Arguments& args :
         {host::Arguments{"window", "--library", biblioteca, "--path-base", "b", "--path-jwr", "j",
                          "--path-file", "f"},
          host::Arguments{"configure", "--library", biblioteca, "--path-jwr", "j"}}) {
        const Salida salida = Correr(args);
        EXPECT_EQ(salida.codigo, 69);
        EXPECT_EQ(salida.err, "quillora-host " + args[0] +
                                  ": no display to show windows on: QUILLORA_UI=headless asks "
                                  "for none\n");
    }
}

}  // namespace
