// The six side files imported while another program holds the host
// database's write lock for longer than the database layer waits, taken from
// a line in the middle of the file on: a lock of a few seconds costs no line,
// one that outlasts the importers' wait ends the run with 12 and says so.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorClientes.h"
#include "import_control/ImportadorFamilias.h"
#include "import_control/ImportadorFichas.h"
#include "import_control/ImportadorTaras.h"
#include "import_control/ImportadorTramos.h"
#include "import_control/ImportadorVendedores.h"
#include "import_engine/configurator.h"
#include "tests/control/ImportadorPrueba.h"
#include "tests/control/LineaFija.h"
#include "tests/support/WriteLockHolder.h"
#include "ui/Form.h"

namespace {

using pruebas_control::LineaFija;
using pruebas_s::Alta;

constexpr int kLineas = 300;
constexpr int kPasadasTaras = 100;
constexpr int kPrimeraUltimaPasada = (kPasadasTaras - 1) * 99 + 1;
constexpr long kFilasAntesDelBloqueo = 10;
constexpr std::chrono::seconds kBloqueo{3};  // the database layer alone waits about 2 s
constexpr const char* kErrorBloqueo =
    "Error:3260 --> Could not update; currently locked by another session.";

std::string Formato(const char* formato, int a, int b = 0) {
    char texto[64];
    std::snprintf(texto, sizeof texto, formato, a, b);
    return texto;
}

class Bloqueo;

// A side file: what a run needs, its importer, the table it fills, whether
// it shows each line's number, and the count of the rows that show a whole
// run (the table's, or the rows that the file's last lines wrote) with its
// value.
struct Lateral {
    const char* nombre;
    void (Bloqueo::*preparar)();
    void (*importar)(ui::Form&);
    const char* tabla;
    bool conProgreso;
    std::string completas;
    long filas;
};

// The host takes the lock when the import window's progress label shows the
// line `numero`, between two lines of the import.
class BloqueoEnLinea : public ui::FormObserver {
  public:
    BloqueoEnLinea(ui::Form& ventana, std::string base, int numero)
        : ventana_(ventana), base_(std::move(base)), fin_(" : " + std::to_string(numero)) {
        ventana_.AddObserver(this);
    }
    ~BloqueoEnLinea() override { ventana_.RemoveObserver(this); }

    bool Tomado() const { return anfitrion_ && anfitrion_->Taken(); }

    void ControlChanged(const std::string& nombre) override {
        if (nombre == control::kLblProgreso && !anfitrion_ &&
            ventana_.Control(nombre).text.ends_with(fin_)) {
            anfitrion_ = std::make_unique<testsupport::WriteLockHolder>(base_, kBloqueo);
        }
    }
    void WindowChanged() override {}
    void FormDestroyed() override {}

  private:
    ui::Form& ventana_;
    std::string base_;
    std::string fin_;
    std::unique_ptr<testsupport::WriteLockHolder> anfitrion_;
};

void PrintTo(const Lateral& lateral, std::ostream* os) {
    *os << lateral.nombre;
}

class Bloqueo : public pruebas_control::ImportadorPrueba,
                public ::testing::WithParamInterface<Lateral> {
  public:
    // Tares 1 to 99, kPasadasTaras times over, each line's value its number:
    // lines go on long after the table holds its rows, and the last 99 leave
    // the values from kPrimeraUltimaPasada on.
    void Taras() {
        Lineas("taras.dat", kPasadasTaras * 99,
               [](int i) { return Formato("%02d%d", (i - 1) % 99 + 1, i); });
    }

    void Clientes() {
        Lineas("clientes.dat", kLineas, [](int i) {
            return LineaFija({{1, Formato("%05d", i)}, {6, Formato("Cliente %d", i)}});
        });
    }

    void Familias() {
        Seccion();
        Lineas("fampos.dat", kLineas, [](int i) {
            return LineaFija({{1, Formato("03%03d", i)}, {41, "NO IMAGE"}});
        });
    }

    void Vendedores() {
        Seccion();
        Lineas("venpos.dat", kLineas, [](int i) {
            return LineaFija({{1, Formato("03%04d", i)}, {39, "NO IMAGE"}});
        });
    }

    void Fichas() {
        Lineas("fichas.dat", kLineas, [](int i) {
            return Formato("%03d", i) + std::string(20, 'I') + "001002003004005" +
                   std::string(40, 'R') + "0000100012" + std::string(45, 'L') +
                   "024M000250310199010105320199";
        });
    }

    // Items 1 to 300, each given its first range.
    void Tramos() {
        std::vector<Alta> articulos;
        for (int i = 1; i <= kLineas; ++i) {
            articulos.push_back({"articulo", "codigo,usatramos", {i, false}});
        }
        Agregar(articulos);
        std::filesystem::create_directories(carpetaAplicacion() / "etc");
        engine::EscribirDisposicion(carpetaAplicacion() / "etc" / "tramos.dat.fia",
                                    {true, {{"COD", "Código", 1, 6, 0}, {"PRC1", "P", 7, 12, 0}}});
        Lineas("tramos.dat", kLineas, [](int i) { return Formato("%06d%6d", i, 100 + i); });
    }

  protected:
    void SetUp() override {
        ImportadorPrueba::SetUp();
        (this->*GetParam().preparar)();
    }

    // Imports the file while the host takes the lock at a line in the middle,
    // and holds it for a few seconds. Without a progress label to show the
    // line, the host takes it once the table holds some rows.
    void ImportarConBloqueo() {
        if (GetParam().conProgreso) {
            BloqueoEnLinea anfitrion(*ventanaImportar, rutaBase().string(), kLineas / 2);
            GetParam().importar(*ventanaImportar);
            ASSERT_TRUE(anfitrion.Tomado());
            return;
        }
        testsupport::WriteLockAtCount anfitrion(
            rutaBase().string(), std::string("select count(*) from ") + GetParam().tabla,
            kFilasAntesDelBloqueo, kBloqueo);
        GetParam().importar(*ventanaImportar);
        const auto fin = testsupport::WriteLockAtCount::Clock::now();
        const auto tomado = anfitrion.Finish();
        ASSERT_TRUE(tomado.has_value());
        ASSERT_LT(*tomado, fin) << "the host took the lock only after the import";
    }

    long Completas() {
        dao::Database db = Abrir();
        return db.OpenRecordset(GetParam().completas).Get(0).asInt32();
    }

    std::vector<std::string> ErroresDeBloqueo() const {
        std::vector<std::string> lineas;
        for (const std::string& linea : TextosLog()) {
            if (linea.starts_with(kErrorBloqueo)) {
                lineas.push_back(linea);
            }
        }
        return lineas;
    }

  private:
    // The input file of lines 1 to `numero`.
    void Lineas(const std::string& nombre, int numero,
                const std::function<std::string(int)>& linea) const {
        std::vector<std::string> lineas;
        for (int i = 1; i <= numero; ++i) {
            lineas.push_back(linea(i));
        }
        FicheroEntrada(nombre, lineas);
    }

    void Seccion() {
        Agregar({{"seccion",
                  "codi_ident,secc_maqui,borrado",
                  {std::int16_t{3}, std::int16_t{5}, false}}});
    }
};

TEST_P(Bloqueo, ALockOfAFewSecondsCostsNoLine) {
    ASSERT_NO_FATAL_FAILURE(ImportarConBloqueo());
    EXPECT_EQ(estado.EstadoImportacion, 0) << ::testing::PrintToString(TextosLog());
    EXPECT_EQ(Completas(), GetParam().filas);
    EXPECT_TRUE(ErroresDeBloqueo().empty());
}

TEST_P(Bloqueo, ALockThatOutlastsTheWaitEndsWith12AndNamesTheLock) {
    estado.EsperaBloqueoLaterales = std::chrono::milliseconds{0};  // the layer's own wait only
    ASSERT_NO_FATAL_FAILURE(ImportarConBloqueo());
    EXPECT_EQ(estado.EstadoImportacion, 12);
    EXPECT_EQ(ErroresDeBloqueo().size(), 1U) << ::testing::PrintToString(TextosLog());
}

INSTANTIATE_TEST_SUITE_P(
    SeisFicheros, Bloqueo,
    ::testing::Values(Lateral{"taras", &Bloqueo::Taras, control::CmdTaras_Click, "tipotara", false,
                              "select count(*) from tipotara where valor >= " +
                                  std::to_string(kPrimeraUltimaPasada),
                              99},
                      Lateral{"clientes", &Bloqueo::Clientes, control::CmdClientes_Click, "cliente",
                              true, "select count(*) from cliente", kLineas},
                      Lateral{"familias", &Bloqueo::Familias, control::CmdFamilias_Click,
                              "fam_code", true, "select count(*) from fam_code", kLineas},
                      Lateral{"vendedores", &Bloqueo::Vendedores, control::CmdVend_Click,
                              "vendedor", true, "select count(*) from vendedor", kLineas},
                      Lateral{"fichas", &Bloqueo::Fichas, control::CmdFichas_Click, "fichavacuno",
                              true, "select count(*) from fichavacuno", kLineas},
                      Lateral{"tramos", &Bloqueo::Tramos, control::CmdTramos_Click, "tramos", true,
                              "select count(*) from articulo where usatramos = true", kLineas}),
    [](const ::testing::TestParamInfo<Lateral>& info) { return std::string(info.param.nombre); });

}  // namespace
