// quillora-host import, run as a program: its options, its last line, its
// exit code and Ctrl-C.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

fs::path Programa() {
    const char* bin = std::getenv("QUILLORA_TEST_BIN");
    return fs::path(bin != nullptr ? bin : ".") / "host" / "quillora-host";
}

std::string LineaDeArticulo(int codigo) {
    char linea[64];
    std::snprintf(linea, sizeof linea, "%06d01%04d001250Articulo %d", codigo, codigo % 10000,
                  codigo);
    return linea;
}

class ImportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const fs::path& carpeta : {app, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        host::CreateHostDatabase(base.string());
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase(base.string());
        dao::Recordset seccion = db.OpenRecordset("select * from seccion");
        seccion.AddNew();
        seccion.Fields("codi_ident") = std::int16_t{1};
        seccion.Fields("secc_maqui") = std::int16_t{1};
        seccion.Fields("borrado") = false;
        seccion.Update();
        seccion.Close();
        db.Close();
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n"
                                "\"PLU\",\"p\",9,12,0\r\n\"PRC\",\"p\",13,18,0\r\n"
                                "\"TXT\",\"t\",19,38,0\r\n");
    }

    void Entrada(int lineas) {
        std::string bytes;
        for (int i = 1; i <= lineas; ++i)
            bytes += LineaDeArticulo(i) + "\r\n";
        testsupport::writeBytes(ficheros / "articulo.bal", bytes);
    }

    std::vector<std::string> Argumentos(const std::vector<std::string>& mas) const {
        std::vector<std::string> args{"import",      "--app-dir",   app.string(),
                                      "--path-base", base.string(), "--path-jwr",
                                      jwr.string(),  "--path-file", ficheros.string()};
        args.insert(args.end(), mas.begin(), mas.end());
        return args;
    }

    // Runs the program with standard output into a file; its exit code.
    int Correr(const std::vector<std::string>& args) { return Lanzar(args).Wait(); }

    platform::Process Lanzar(const std::vector<std::string>& args) {
        std::string orden = "exec '" + Programa().string() + "'";
        for (const std::string& a : args)
            orden += " '" + a + "'";
        orden += " > '" + salida.string() + "' 2>/dev/null";
        return platform::Process::Start("/bin/sh", {"-c", orden});
    }

    std::string UltimaLinea() const {
        std::string texto = testsupport::readBytes(salida);
        while (!texto.empty() && texto.back() == '\n')
            texto.pop_back();
        return texto.substr(texto.rfind('\n') + 1);
    }

    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
    fs::path base = dir / "host.mdb";
    fs::path salida = dir / "salida.txt";
};

TEST_F(ImportCommand, LastLineIsTheStatusAndTheExitCodeFollowsIt) {
    Entrada(3);
    struct Caso {
        std::vector<std::string> args;
        int estado;
    };
    const std::vector<Caso> casos{
        {{"--background", "  articulo.bal "}, 0},
        {{"--idioma", "0", "--muestra-mensajes", "0", "--euros", "articulo.bal"}, 0},
        {{"otro.bal"}, 10},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.args.back());
        EXPECT_EQ(Correr(Argumentos(caso.args)), caso.estado);
        EXPECT_EQ(UltimaLinea(), "estado=" + std::to_string(caso.estado));
    }
    EXPECT_TRUE(fs::exists(app / "articulo.log"));
    std::vector<std::string> sinFichero = Argumentos({"articulo.bal"});
    sinFichero[8] = (dir / "nada").string();
    EXPECT_EQ(Correr(sinFichero), 11);
    EXPECT_EQ(UltimaLinea(), "estado=11");
}

TEST_F(ImportCommand, WrongCommandLinesAreRefused) {
    const std::vector<std::vector<std::string>> casos{
        {"import", "articulo.bal"},
        Argumentos({}),
        Argumentos({"--muestra-mensajes", "2", "articulo.bal"}),
        Argumentos({"--idioma", "x", "articulo.bal"}),
        Argumentos({"--desconocida", "articulo.bal"}),
        Argumentos({"a.bal", "b.bal"}),
    };
    for (const auto& args : casos)
        EXPECT_EQ(Correr(args), 2);
}

TEST_F(ImportCommand, CtrlCStopsTheImportAfterTheCurrentLine) {
    constexpr int Lineas = 20000;
    Entrada(Lineas);
    platform::Process proceso = Lanzar(Argumentos({"articulo.bal"}));
    const fs::path resultado = app / "articulo.log";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!fs::exists(resultado) || fs::file_size(resultado) == 0) &&
           std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(proceso.pid(), SIGINT);
    EXPECT_EQ(proceso.Wait(), 1);
    EXPECT_EQ(UltimaLinea(), "estado=1");
    const std::string texto = testsupport::readBytes(resultado);
    EXPECT_LT(std::count(texto.begin(), texto.end(), '\n'), Lineas);
}

}  // namespace
