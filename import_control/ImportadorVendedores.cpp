#include "import_control/ImportadorVendedores.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "import_control/CamposFijos.h"
#include "import_control/Imagenes.h"
#include "import_control/MaquinaSeccion.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/CausaFin.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/s_edicion.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

// The numeric fields, each read as a step of its own.
struct CampoNumerico {
    const char* paso;
    std::int16_t Vendedor::*campo;
    std::size_t desde;
    std::size_t hasta;
};

constexpr std::array<CampoNumerico, 3> kNumericos{{
    {"seccion", &Vendedor::seccion, 1, 2},
    {"vendedor", &Vendedor::id, 3, 6},
    {"tecla", &Vendedor::tecla, 37, 38},
}};
constexpr std::size_t kDesdeNombre = 7;
constexpr std::size_t kHastaNombre = 36;
constexpr std::size_t kDesdeImagen = 39;
constexpr std::string_view kCarpetaImagenes = "\\images\\vendors\\";

const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones{
        .deshabilitar = JuegoControles::Largo,
        .espera = TextoEspera::Largo,
        .entradas = {{CarpetaEntrada::PathFile, "\\venpos.dat"}},
        .progreso = TextoLinea::Linea,
        .cesion = Cesion::CadaLinea,
        .habilitarAlFinal = true,
        .registrarError = true,
        .mensaje = "ERROR : VENPOS.DAT",
        .mensajeSinIdioma = "Fallo en la lectura del archivo VENPOS.DAT",
    };
    return elecciones;
}

// The steps of the lines of one run: a step that fails is skipped and logged
// with its line, and the run remembers that one failed. A lock of the host
// that outlasted the write's wait ends the run instead, as it ends the other
// side-file imports (later lines not tried): going on would wait again on
// every line for as long as the lock lasts, and lose each line.
class PasosDeLineas {
  public:
    explicit PasosDeLineas(std::filesystem::path entrada) : entrada_(std::move(entrada)) {}

    void Linea(std::int64_t numero) { linea_ = numero; }
    bool HuboFallos() const { return huboFallos_; }
    // The first step that failed, its line and its error, as the cause of
    // the run's end.
    const engine::CausaFin& PrimerFallo() const { return primerFallo_; }

    bool operator()(std::string_view paso, const std::function<void()>& accion) {
        try {
            accion();
            return true;
        } catch (const std::exception& error) {
            if (engine::EsErrorDeBloqueo(error)) {
                throw;
            }
            engine::EscribirLog("Error:" + engine::DescribirError(error) + " (Linea " +
                                std::to_string(linea_) + ", " + std::string(paso) + ")");
            if (!huboFallos_) {
                primerFallo_ = {.estado = engine::EstadoErrorEjecucion,
                                .motivo = engine::MotivoFin::ErrorEjecucion,
                                .error = engine::DatosDeError(error),
                                .codigo = std::string(paso),
                                .entrada = entrada_,
                                .lineaEntrada = static_cast<std::int32_t>(linea_)};
            }
            huboFallos_ = true;
            return false;
        }
    }

  private:
    std::filesystem::path entrada_;
    std::int64_t linea_ = 0;
    bool huboFallos_ = false;
    engine::CausaFin primerFallo_;
};

// The picture, copied first: imagen names the copy only once it exists.
void EscribirImagen(dao::Recordset& rs, const Vendedor& vendedor) {
    const std::filesystem::path aplicacion = platform::ApplicationFolder();
    const EleccionImagen eleccion = ImagenVendedor(vendedor.imagen, aplicacion);
    if (eleccion.tipo == EleccionImagen::Tipo::Copia) {
        rs.Fields("imagen") =
            CopiarImagen(eleccion.origen, aplicacion, kCarpetaImagenes, vendedor.id);
    }
}

// One non-blank line: the seller looked up by its id, then added or put into
// edit (waiting for the host's lock as every side-file write does), written,
// given its picture and saved, each a step of its own. Without a look-up
// nothing of the line is written; a lock that outlasts the wait ends the run.
void ImportarVendedor(const MarcoImportador& marco, dao::Database& db, std::string_view linea,
                      const MaquinaSeccion& maquinas, const EjecutarPaso& paso) {
    const Vendedor vendedor = CortarVendedor(linea, paso);
    dao::Recordset rs;
    const bool buscado = paso("busqueda", [&] {
        rs = db.OpenRecordset("select * from vendedor where ident_vend = ?", {vendedor.id});
    });
    if (!buscado) {
        return;
    }
    paso("edicion", [&] { marco.AnadirOEditar(rs); });
    EscribirVendedor(rs, vendedor, maquinas, engine::Ahora(), paso);
    paso("imagen", [&] { EscribirImagen(rs, vendedor); });
    paso("grabacion", [&] { rs.Update(); });
}

Final Pasos(MarcoImportador& marco) {
    engine::VarPublics& estado = engine::Estado();
    dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
    const std::optional<MaquinaSeccion> maquinas = MaquinaSeccion::Leer(db);
    if (!maquinas) {
        return Final::SinEntrada;
    }
    const std::filesystem::path entrada = marco.Entrada(0).value();
    const std::vector<std::string> lineas = platform::ReadAllLines(entrada);
    marco.IniciarProgreso();
    PasosDeLineas pasos(entrada);
    const EjecutarPaso paso = std::ref(pasos);
    const double total = static_cast<double>(lineas.size());
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        const auto numero = static_cast<std::int64_t>(i + 1);
        pasos.Linea(numero);
        marco.FijarBarra(static_cast<float>(100.0 * static_cast<double>(numero) / total));
        marco.MostrarLinea(numero);
        marco.Ceder();
        if (platform::Trim(lineas[i]).empty()) {
            continue;
        }
        ImportarVendedor(marco, db, lineas[i], *maquinas, paso);
    }
    if (!pasos.HuboFallos()) {
        return Final::Terminado;
    }
    engine::AnotarCausa(pasos.PrimerFallo());
    return Final::PasosFallidos;
}

}  // namespace

Vendedor CortarVendedor(std::string_view linea, const EjecutarPaso& paso) {
    Vendedor vendedor;
    for (const CampoNumerico& numerico : kNumericos) {
        paso(numerico.paso, [&] {
            vendedor.*numerico.campo = Entero16(Columnas(linea, numerico.desde, numerico.hasta));
        });
    }
    vendedor.nombre = Columnas(linea, kDesdeNombre, kHastaNombre);
    vendedor.imagen = ColumnasHastaFin(linea, kDesdeImagen);
    return vendedor;
}

void EscribirVendedor(dao::Recordset& rs, const Vendedor& vendedor, const MaquinaSeccion& maquinas,
                      const platform::DateTime& ahora, const EjecutarPaso& paso) {
    using Valor = std::function<dao::Value()>;
    const std::array<std::pair<const char*, Valor>, 11> columnas{{
        {"tienda", [] { return dao::Value(std::int16_t{0}); }},
        {"tec_vend", [&] { return dao::Value(vendedor.tecla); }},
        {"codi_ident", [&] { return dao::Value(vendedor.seccion); }},
        {"secc_maqui", [&] { return dao::Value(maquinas(vendedor.seccion)); }},
        {"ident_vend", [&] { return dao::Value(vendedor.id); }},
        {"codi_vend", [&] { return dao::Value(vendedor.id); }},
        {"nombre", [&] { return dao::Value(platform::Trim(vendedor.nombre)); }},
        {"prog_vend", [] { return dao::Value("*"); }},
        {"tran_vend", [] { return dao::Value("-"); }},
        {"borrado", [] { return dao::Value(false); }},
        {"fecha", [&] { return dao::Value(ahora); }},
    }};
    // A pair, not a structured binding: clang before 16 cannot capture a
    // binding in a lambda.
    for (const auto& columna : columnas) {
        paso(columna.first, [&] { rs.Fields(columna.first) = columna.second(); });
    }
}

void CmdVend_Click(ui::Form& ventana) {
    EjecutarImportador(ventana, Elecciones(), Pasos);
}

}  // namespace control
