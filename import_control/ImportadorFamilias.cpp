#include "import_control/ImportadorFamilias.h"

#include <optional>
#include <string>
#include <vector>

#include "import_control/CamposFijos.h"
#include "import_control/Imagenes.h"
#include "import_control/MaquinaSeccion.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/VarPublics.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

constexpr std::size_t kHastaSeccion = 2;
constexpr std::size_t kHastaFamilia = 5;
constexpr std::size_t kHastaTexto = 40;
constexpr std::string_view kCarpetaImagenes = "\\images\\families\\";

const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones{
        .deshabilitar = JuegoControles::Largo,
        .espera = TextoEspera::Largo,
        .entradas = {{CarpetaEntrada::PathFile, "\\fampos.dat"}},
        .progreso = TextoLinea::Linea,
        .cesion = Cesion::CadaLinea,
        .habilitarAlFinal = true,
        .registrarError = true,
        .mensaje = "ERROR : FAMPOS.DAT",
        .mensajeSinIdioma = "Fallo en la lectura del archivo FAMPOS.DAT",
    };
    return elecciones;
}

// Moves to the last row, then searches from the first one for the section and
// family, both only while the row set holds rows. Found: the row is put into
// edit; otherwise a new row is started, posicion 0 without FamPlu. A row set
// over a table that was empty when it opened stays at its end when rows are
// added through it, so whether to search goes by its rows, not its position:
// a family met twice in one file then finds the row added for the first.
void EditarOAgregar(const MarcoImportador& marco, dao::Recordset& rs, const Familia& familia,
                    bool famPlu) {
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        rs.FindFirst("codi_ident = ? and codi_fam = ?", {familia.seccion, familia.familia});
        if (!rs.NoMatch()) {
            marco.EditarReintentandoErrores(rs);
            return;
        }
    }
    marco.Anadir(rs);
    if (!famPlu) {
        rs.Fields("posicion") = std::int16_t{0};
    }
}

void EscribirImagen(dao::Recordset& rs, const Familia& familia) {
    const std::filesystem::path aplicacion = platform::ApplicationFolder();
    const EleccionImagen eleccion = ImagenFamilia(familia.imagen, aplicacion);
    switch (eleccion.tipo) {
        case EleccionImagen::Tipo::Ninguna:
            return;
        case EleccionImagen::Tipo::Color:
            rs.Fields("imagen") = eleccion.color;
            return;
        case EleccionImagen::Tipo::Copia:
            rs.Fields("imagen") =
                CopiarImagen(eleccion.origen, aplicacion, kCarpetaImagenes, familia.familia);
            return;
    }
}

// The bar before line j of L: j x 100 / (L - 1), so 0 at the first line and
// 100 at the last; a file of one line shows 100.
float Barra(std::size_t j, std::size_t lineas) {
    if (lineas <= 1) {
        return 100.0F;
    }
    return static_cast<float>(static_cast<double>(j) * (100.0 / static_cast<double>(lineas - 1)));
}

Final Pasos(MarcoImportador& marco) {
    engine::VarPublics& estado = engine::Estado();
    dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
    const std::optional<MaquinaSeccion> maquinas = MaquinaSeccion::Leer(db);
    if (!maquinas) {
        return Final::SinEntrada;
    }
    const std::vector<std::string> lineas = platform::ReadAllLines(marco.Entrada(0).value());
    dao::Recordset rs = db.OpenRecordset("select * from fam_code");
    marco.IniciarProgreso();
    for (std::size_t j = 0; j < lineas.size(); ++j) {
        marco.FijarBarra(Barra(j, lineas.size()));
        marco.MostrarLinea(static_cast<std::int64_t>(j + 1));
        marco.Ceder();
        if (platform::Trim(lineas[j]).empty()) {
            continue;
        }
        const Familia familia = CortarFamilia(lineas[j]);
        EditarOAgregar(marco, rs, familia, estado.FamPlu);
        EscribirFamilia(rs, familia, *maquinas, estado.FamPlu);
        EscribirImagen(rs, familia);
        rs.Update();
    }
    return Final::Terminado;
}

}  // namespace

Familia CortarFamilia(std::string_view linea) {
    Familia familia;
    familia.seccion = Entero16SoloEspacios(Columnas(linea, 1, kHastaSeccion));
    familia.familia = Entero16SoloEspacios(Columnas(linea, kHastaSeccion + 1, kHastaFamilia));
    familia.texto = Columnas(linea, kHastaFamilia + 1, kHastaTexto);
    familia.imagen = ColumnasHastaFin(linea, kHastaTexto + 1);
    return familia;
}

void EscribirFamilia(dao::Recordset& rs, const Familia& familia, const MaquinaSeccion& maquinas,
                     bool famPlu) {
    rs.Fields("codi_ident") = familia.seccion;
    rs.Fields("secc_maqui") = maquinas(familia.seccion);
    rs.Fields("codi_Fam") = familia.familia;
    rs.Fields("txt_fam") = platform::Trim(familia.texto);
    if (famPlu) {
        rs.Fields("posicion") = familia.familia;
    }
}

void CmdFamilias_Click(ui::Form& ventana) {
    EjecutarImportador(ventana, Elecciones(), Pasos);
}

}  // namespace control
