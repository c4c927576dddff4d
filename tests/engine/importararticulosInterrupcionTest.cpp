// An item import killed at random moments leaves no line half written (each
// item is in the database with its key and its extra text, or none of them),
// its result file is at most one line behind what it committed, and a rerun
// completes the file. The import runs in a child process, killed with
// SIGKILL.
//
// QUILLORA_KILL_LINES sets the number of lines of the file (default 200; a
// few thousand make a run of some seconds to kill within), and
// QUILLORA_KILL_SEED repeats the moments of an earlier run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/importararticulosPrueba.h"

namespace pruebas {
namespace {

using Reloj = std::chrono::steady_clock;

long NumeroDelEntorno(const char* nombre, long siNo) {
    const char* texto = std::getenv(nombre);
    return texto != nullptr && *texto != '\0' ? std::strtol(texto, nullptr, 10) : siNo;
}

constexpr int kMuertes = 10;

// Item i of the file: a new item with a description, an extra text line and
// a key of its own (key number and key set tell the keys apart).
std::string LineaConTextoYTecla(int i) {
    char cola[32];
    std::snprintf(cola, sizeof cola, "Receta %-3d%02d%02d", i % 1000, i % 99 + 1, i / 99);
    return Linea(i, 1, i % 10000, 100 + i, "Articulo " + std::to_string(i)) + cola;
}

class ImportacionInterrumpida : public Importacion {
  protected:
    void SetUp() override {
        Importacion::SetUp();
        lineas_ = static_cast<int>(NumeroDelEntorno("QUILLORA_KILL_LINES", 200));
        Diseno("articulo.bal", {{"COD", 1, 6},
                                {"MOS", 7, 8},
                                {"PLU", 9, 12},
                                {"PRC", 13, 18},
                                {"TXT", 19, 38},
                                {"TXT", 39, 48, 21},
                                {"TEC", 49, 50},
                                {"JTEC", 51, 52}});
        for (int i = 1; i <= lineas_; ++i)
            entrada_.push_back(LineaConTextoYTecla(i));
        Entrada("articulo.bal", entrada_);
        fs::copy_file(base, original_);
    }

    // The host database as it was before any import, and no result file.
    void Restablecer() {
        for (const char* sufijo : {"", "-wal", "-shm"})
            fs::remove(base.string() + sufijo);
        fs::copy_file(original_, base);
        fs::remove(app / "articulo.log");
    }

    // Runs the import in a child process and kills it after `tras` unless it
    // ended by then; true when it was killed.
    bool ImportarYMatarTras(std::chrono::microseconds tras) {
        const pid_t hijo = ::fork();
        if (hijo == 0) {
            ::_exit(Importar("articulo.bal"));
        }
        EXPECT_GT(hijo, 0);
        const auto limite = Reloj::now() + tras;
        int estado = 0;
        while (::waitpid(hijo, &estado, WNOHANG) == 0) {
            if (Reloj::now() >= limite) {
                ::kill(hijo, SIGKILL);
                ::waitpid(hijo, &estado, 0);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
        return false;
    }

    std::chrono::microseconds Cronometrar() {
        const auto inicio = Reloj::now();
        EXPECT_FALSE(ImportarYMatarTras(std::chrono::minutes(10)));
        return std::chrono::duration_cast<std::chrono::microseconds>(Reloj::now() - inicio);
    }

    std::set<long> Codigos(const std::string& sql) {
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        dao::Recordset rs = db.OpenRecordset(sql);
        std::set<long> codigos;
        for (; !rs.IsEOF(); rs.MoveNext())
            codigos.insert(rs.Get("codigo").asInt32());
        return codigos;
    }

    std::vector<std::string> LineasResultado() {
        if (!fs::exists(app / "articulo.log"))
            return {};
        const std::string texto = Resultado("articulo.log");
        std::vector<std::string> lineas;
        for (std::size_t desde = 0; desde < texto.size();) {
            const std::size_t fin = texto.find("\r\n", desde);
            if (fin == std::string::npos) {
                lineas.push_back(texto.substr(desde) + " (cut short)");
                break;
            }
            lineas.push_back(texto.substr(desde, fin - desde));
            desde = fin + 2;
        }
        return lineas;
    }

    // The lines in the database: each whole (its item, key and extra text),
    // and they are the first lines of the file.
    std::size_t LineasEnteras() {
        const std::set<long> articulos = Codigos("select codigo from articulo");
        const std::set<long> teclas = Codigos("select codigo from teclas where borrado=false");
        const std::set<long> textos = Codigos("select codigo from linTxt2040");
        EXPECT_EQ(teclas, articulos)
            << teclas.size() << " keys for " << articulos.size() << " items";
        EXPECT_EQ(textos, articulos)
            << textos.size() << " extra texts for " << articulos.size() << " items";
        std::set<long> primeras;
        for (long i = 1; i <= static_cast<long>(articulos.size()); ++i)
            primeras.insert(i);
        EXPECT_EQ(articulos, primeras);
        return articulos.size();
    }

    // The result file reports the lines of the file in order, each as
    // `resultado` says unless empty, and there are `cuantas` of them.
    void EsperarResultado(std::size_t cuantas, const std::string& resultado = "") {
        const std::vector<std::string> lineas = LineasResultado();
        EXPECT_EQ(lineas.size(), cuantas);
        for (std::size_t i = 0; i < std::min(lineas.size(), entrada_.size()); ++i) {
            const std::string principio = entrada_[i] + " --> ";
            EXPECT_TRUE(resultado.empty() ? lineas[i].starts_with(principio)
                                          : lineas[i] == principio + resultado)
                << lineas[i];
        }
    }

    int lineas_ = 0;
    std::vector<std::string> entrada_;
    fs::path original_ = dir / "original.mdb";
};

TEST_F(ImportacionInterrumpida, AKilledRunLeavesWholeLinesReportedAndARerunCompletes) {
    const auto semilla =
        static_cast<unsigned>(NumeroDelEntorno("QUILLORA_KILL_SEED", std::random_device{}()));
    RecordProperty("seed", std::to_string(semilla));
    SCOPED_TRACE("QUILLORA_KILL_SEED=" + std::to_string(semilla));
    Restablecer();
    // Moments up to nine tenths of the quickest whole run seen so far; a run
    // that ends before its moment shrinks the range, so that the kills are
    // made however fast the runs go.
    long cota = Cronometrar().count() * 9 / 10;
    std::mt19937 azar(semilla);
    int muertes = 0;
    for (int intento = 0; muertes < kMuertes && intento < 2 * kMuertes; ++intento) {
        const std::chrono::microseconds en(std::uniform_int_distribution<long>(0, cota)(azar));
        SCOPED_TRACE("killed after " + std::to_string(en.count()) + " us");
        Restablecer();
        const auto inicio = Reloj::now();
        if (ImportarYMatarTras(en)) {
            ++muertes;
            // Every line committed is reported, but for at most the one
            // whose result line was to be written when the kill came.
            const std::size_t hechas = LineasEnteras();
            const std::size_t informadas = LineasResultado().size();
            EXPECT_TRUE(informadas == hechas || informadas + 1 == hechas)
                << informadas << " result lines for " << hechas << " lines in the database";
            EsperarResultado(std::min(informadas, hechas), "1 Cambio de Precio");
        } else {
            const auto duro =
                std::chrono::duration_cast<std::chrono::microseconds>(Reloj::now() - inicio);
            cota = std::min(cota, duro.count() * 9 / 10);
        }
        ASSERT_EQ(Importar("articulo.bal"), 0);
        EXPECT_EQ(LineasEnteras(), entrada_.size());
        EsperarResultado(entrada_.size());
        if (HasFailure())
            break;
    }
    EXPECT_EQ(muertes, kMuertes);
}

}  // namespace
}  // namespace pruebas
