#include "import_control/ImportadorTramos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/CausaFin.h"
#include "import_engine/LosEuros.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "import_engine/VarPublics.h"
#include "import_engine/configurator.h"
#include "import_engine/fio.h"
#include "platform/TextFile.h"
#include "resources/Textos.h"
#include "ui/Dialogs.h"

namespace control {

namespace {

constexpr std::size_t EntradaDatos = 0;
constexpr std::size_t EntradaDiseno = 1;

const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones = [] {
        EleccionesImportador e;
        e.deshabilitar = JuegoControles::Corto;
        e.espera = TextoEspera::Largo;
        e.entradas = {{CarpetaEntrada::PathFile, "\\tramos.dat"},
                      {CarpetaEntrada::Aplicacion, "\\etc\\tramos.dat.fia"}};
        e.progreso = TextoLinea::Idioma537;
        e.cesion = Cesion::Cada51Lineas;
        e.pruebaCancelacion = true;
        e.mensaje = "ERROR : TRAMOS.DAT";
        e.mensajeSinIdioma = "Fallo en la lectura del archivo Tramos.dat";
        return e;
    }();
    return elecciones;
}

constexpr std::size_t LineasPorTanda = 100;
constexpr int IdTextoErrorFormato = 392;

// Sale types that make an item sold by weight ("W"); any other gives "U".
constexpr std::array<std::string_view, 3> TiposPorPeso{"0", "P", "W"};

// What TrataDato's result stops the run for.
enum class Parada { Ninguna, Diseno, Valor };

// The window's own record reset: the item record's reset, except that the
// picture and the on-key flag stay as the last line left them.
void InicializarArticuloVentana(engine::RegistroArticulo& articulo) {
    std::string imagen = std::move(articulo.Imagen);
    const bool hayImagen = articulo.HayImagen;
    const bool hayOnKey = articulo.HayOnKey;
    engine::InicializarArticulo(articulo);
    articulo.Imagen = std::move(imagen);
    articulo.HayImagen = hayImagen;
    articulo.HayOnKey = hayOnKey;
}

// A price column in euros: the range price in cents, or the currency factor.
double EnEuros(double precio, const engine::VarPublics& estado) {
    return estado.Euros ? precio / 100.0 : engine::ConvertirEuros(precio);
}

// A price column in the host's currency: the currency factor, or the range
// price with NumeroDecimales decimals.
double EnMoneda(double precio, const engine::VarPublics& estado) {
    return estado.Euros ? engine::ConvertirEuros(precio / 100.0)
                        : precio / std::pow(10.0, estado.NumeroDecimales);
}

std::int64_t ContarLineas(const std::filesystem::path& ruta) {
    platform::TextFileReader lector(ruta);
    std::string linea;
    std::int64_t lineas = 0;
    while (lector.ReadLine(linea)) {
        ++lineas;
    }
    return lineas;
}

// One run over tramos.dat. The members hold what the run opens; they close
// when the run ends, whichever way it ends.
class ImportacionTramos {
  public:
    explicit ImportacionTramos(MarcoImportador& marco)
        : marco_(marco),
          estado_(engine::Estado()),
          datos_(marco.Entrada(EntradaDatos).value_or(marco.RutaEntrada(EntradaDatos))),
          db_(estado_.Motor().OpenDatabase(estado_.PathBase)),
          rsArt_(db_.OpenRecordset("select * from articulo")),
          rsTramos_(db_.OpenRecordset("select * from tramos")) {}

    Final Ejecutar();

  private:
    void LeerDiseno();
    void Contar();
    Parada TratarLinea(const std::string& linea, std::int64_t numero);
    Parada InterpretarCampos(const std::string& linea, std::int64_t numero);
    bool MarcarArticulo();
    void GrabarTramo();
    void MoverBarra();
    void MostrarParada(Parada parada) const;

    MarcoImportador& marco_;
    engine::VarPublics& estado_;
    std::filesystem::path datos_;
    dao::Database db_;
    dao::Recordset rsArt_;
    dao::Recordset rsTramos_;
    std::vector<engine::CampoFia> campos_;
    std::filesystem::path rutaDiseno_;
    std::vector<std::int32_t> lineasDiseno_;  // the layout's line of each field
    double paso_ = 0.0;
};

Final ImportacionTramos::Ejecutar() {
    LeerDiseno();
    Contar();
    platform::TextFileReader entrada(datos_);
    std::int64_t numero = 1;
    marco_.IniciarProgreso();
    std::vector<std::string> tanda(LineasPorTanda);
    while (!entrada.AtEnd() && !marco_.CancelacionPedida()) {
        std::size_t leidas = 0;
        while (leidas < LineasPorTanda && entrada.ReadLine(tanda[leidas])) {
            ++leidas;
        }
        for (std::size_t i = 0; i < leidas && !marco_.CancelacionPedida(); ++i) {
            marco_.MostrarLinea(numero);
            MoverBarra();
            marco_.Ceder();
            ++numero;
            const Parada parada = TratarLinea(tanda[i], numero - 1);
            if (parada != Parada::Ninguna) {
                MostrarParada(parada);
                return Final::DatosIncorrectos;
            }
        }
    }
    return Final::Terminado;
}

// The layout's fields in file order; its both-systems flag is not used here.
// A layout that cannot be read is an error of the run.
void ImportacionTramos::LeerDiseno() {
    const std::filesystem::path ruta =
        marco_.Entrada(EntradaDiseno).value_or(marco_.RutaEntrada(EntradaDiseno));
    engine::LecturaFia lectura = engine::LeerDisposicion(ruta);
    if (lectura.resultado != engine::ResultadoFia::Leida) {
        throw std::runtime_error(ruta.string() + ": " +
                                 (lectura.motivo.empty() ? "not found" : lectura.motivo));
    }
    campos_ = std::move(lectura.disposicion.Campos);
    lineasDiseno_ = std::move(lectura.lineas);
    rutaDiseno_ = ruta;
}

// The progress step; a data file without lines is an error of the run.
void ImportacionTramos::Contar() {
    const std::int64_t lineas = ContarLineas(datos_);
    if (lineas == 0) {
        throw std::runtime_error(datos_.string() + ": the file holds no line");
    }
    paso_ = 100.0 / static_cast<double>(lineas);
    marco_.FijarBarra(0.0F);
}

// One step per line, stopping short of the step that would pass 100.
void ImportacionTramos::MoverBarra() {
    const double barra = marco_.ValorBarra();
    if (barra + paso_ < 100.0) {
        marco_.FijarBarra(static_cast<float>(barra + paso_));
    }
}

Parada ImportacionTramos::TratarLinea(const std::string& linea, std::int64_t numero) {
    if (linea.empty()) {
        return Parada::Ninguna;
    }
    InicializarArticuloVentana(estado_.Articulo);
    const Parada parada = InterpretarCampos(linea, numero);
    if (parada != Parada::Ninguna) {
        return parada;
    }
    const engine::RegistroArticulo& articulo = estado_.Articulo;
    if (!articulo.HayCodigo || (!articulo.HayPrecioTramo1 && !articulo.HayPrecioTramo2)) {
        return Parada::Ninguna;
    }
    if (MarcarArticulo()) {
        GrabarTramo();
    }
    return Parada::Ninguna;
}

// A field that stops the run is recorded as its cause, with where it is in
// the layout and what it cut from line `numero`.
Parada ImportacionTramos::InterpretarCampos(const std::string& linea, std::int64_t numero) {
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        const engine::CampoFia& campo = campos_[i];
        std::string texto = engine::CortarCampo(linea, campo.Inicio, campo.Fin);
        engine::DatosError error;
        const std::int16_t resultado = engine::TrataDato(campo.Codigo, texto, campo.Extra, &error);
        if (resultado == 1) {
            continue;
        }
        engine::CausaFin causa = engine::CausaDeCampo(
            resultado, campo, rutaDiseno_, lineasDiseno_.at(i), std::move(texto), std::move(error));
        causa.estado = engine::EstadoDatosIncorrectos;
        causa.entrada = datos_;
        causa.lineaEntrada = static_cast<std::int32_t>(numero);
        engine::AnotarCausa(std::move(causa));
        return resultado == 0 ? Parada::Diseno : Parada::Valor;
    }
    return Parada::Ninguna;
}

// The item uses price ranges from now on; false when there is no such item.
bool ImportacionTramos::MarcarArticulo() {
    const engine::RegistroArticulo& articulo = estado_.Articulo;
    rsArt_ = db_.OpenRecordset("select * from articulo where codigo=?", {articulo.Codigo});
    if (rsArt_.IsEOF()) {
        return false;
    }
    marco_.EditarSinReintentarErrores(rsArt_);
    rsArt_.Fields("usatramos") = true;
    if (articulo.HayTipoVenta) {
        const bool porPeso = std::find(TiposPorPeso.begin(), TiposPorPeso.end(),
                                       articulo.TipoVenta) != TiposPorPeso.end();
        rsArt_.Fields("codi_pes") = porPeso ? "W" : "U";
    }
    rsArt_.Fields("tran_plu") = "";
    rsArt_.Update();
    return true;
}

// The item's row of tramos, new or overwritten.
void ImportacionTramos::GrabarTramo() {
    engine::RegistroArticulo& articulo = estado_.Articulo;
    rsTramos_ = db_.OpenRecordset("select * from tramos where codigo=?", {articulo.Codigo});
    if (marco_.AnadirOEditar(rsTramos_)) {
        rsTramos_.Fields("codigo") = articulo.Codigo;
    }
    if (articulo.Tramo1 == -1) {
        articulo.Tramo1 = 0;
    }
    const bool tramo2 = articulo.HayTramo2;
    rsTramos_.Fields("tramo1") = articulo.Tramo1 / 1000.0;
    rsTramos_.Fields("tramo2") = tramo2 ? articulo.Tramo2 / 1000.0 : 0.0;
    rsTramos_.Fields("euros1") = EnEuros(articulo.PrecioTramo1, estado_);
    rsTramos_.Fields("precio1") = EnMoneda(articulo.PrecioTramo1, estado_);
    rsTramos_.Fields("euros2") = tramo2 ? EnEuros(articulo.PrecioTramo2, estado_) : 0.0;
    rsTramos_.Fields("precio2") = tramo2 ? EnMoneda(articulo.PrecioTramo2, estado_) : 0.0;
    rsTramos_.Fields("tran_tramo") = "";
    rsTramos_.Update();
}

void ImportacionTramos::MostrarParada(Parada parada) const {
    if (!estado_.MuestraMensajes) {
        return;
    }
    if (estado_.Idioma != 0) {
        ui::CurrentDialogs().MsgBox(resources::TextoEnIdioma(estado_.Idioma, IdTextoErrorFormato),
                                    "", ui::Icon::Critical);
        return;
    }
    ui::CurrentDialogs().MsgBox(parada == Parada::Diseno
                                    ? "Datos incorrectos en fichero de configuración"
                                    : "Datos incorrectos en fichero de Precio por Tramos.",
                                "", ui::Icon::None);
}

Final ImportarTramos(MarcoImportador& marco) {
    engine::EscribirLog("Fichero a importar:" + marco.RutaEntrada(EntradaDatos).string());
    engine::EscribirLog("Fichero de Configuración:" + marco.RutaEntrada(EntradaDiseno).string());
    ImportacionTramos importacion(marco);
    return importacion.Ejecutar();
}

}  // namespace

void CmdTramos_Click(ui::Form& ventana) {
    EjecutarImportador(ventana, Elecciones(), ImportarTramos);
}

}  // namespace control
