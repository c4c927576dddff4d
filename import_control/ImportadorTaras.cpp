/*
 * Imports taras.dat into tipotara one line at a time. LeerTara cuts and filters each line, and
 * GrabarTara writes each accepted one. ImportarTaras streams the file from disk without keeping
 * its lines and without showing progress.
 */
#include "import_control/ImportadorTaras.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dbaccess/dao.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

// This is an exclusive bound: a value of 9999 is kept and 10000 is skipped.
constexpr std::int32_t ValorLimite = 10000;

const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones = [] {
        EleccionesImportador e;
        e.deshabilitar = JuegoControles::Corto;
        e.espera = TextoEspera::Corto;
        e.entradas = {{CarpetaEntrada::PathFile, "\\taras.dat"}};
        e.mensaje = "ERROR : TARAS.DAT";
        e.mensajeSinIdioma = "Fallo en la lectura del archivo taras.dat";
        return e;
    }();
    return elecciones;
}

struct Tara {
    std::int32_t tipo;
    std::int32_t valor;
};

// The tare of an accepted line; nothing for a line to skip. A number that
// does not fit 32 bits is an error.
std::optional<Tara> LeerTara(const std::string& linea) {
    // Columns 1-2 are the tare number and column 3 to the end is the value, so "0512" gives tipo 5
    // and valor 12.
    const std::string tipo = platform::Mid(linea, 1, 2);
    const std::string valor = platform::Mid(linea, 3);
    if (!platform::IsNumeric(tipo) || !platform::IsNumeric(valor)) {
        return std::nullopt;
    }
    const Tara tara{platform::RoundLng(platform::Val(tipo)),
                    platform::RoundLng(platform::Val(valor))};
    // A tare number of 0, as in "0012", or a value of 10000 or more is skipped; there is no lower
    // bound on the value.
    if (tara.tipo < 1 || tara.valor >= ValorLimite) {
        return std::nullopt;
    }
    return tara;
}

void GrabarTara(const MarcoImportador& marco, dao::Database& db, const Tara& tara) {
    // Rows are keyed by tipo, so a later line with the same number overwrites the value from the
    // earlier one.
    dao::Recordset rs = db.OpenRecordset("select * from tipotara where tipo=?", {tara.tipo});
    marco.AnadirOEditar(rs);
    rs.Fields("tipo") = tara.tipo;
    rs.Fields("valor") = tara.valor;
    rs.Fields("tran_el") = " ";
    rs.Update();
}

Final ImportarTaras(MarcoImportador& marco) {
    engine::VarPublics& estado = engine::Estado();
    dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
    engine::EscribirLog("Importando Fichero : " + marco.RutaEntrada(0).string());
    // An exception from any line leaves this loop, and rows of earlier lines are already saved by
    // their own Update.
    platform::TextFileReader entrada(marco.Entrada(0).value_or(marco.RutaEntrada(0)));
    std::string linea;
    while (entrada.ReadLine(linea)) {
        if (const std::optional<Tara> tara = LeerTara(linea)) {
            GrabarTara(marco, db, *tara);
        }
    }
    return Final::Terminado;
}

}  // namespace

void CmdTaras_Click(ui::Form& ventana) {
    EjecutarImportador(ventana, Elecciones(), ImportarTaras);
}

}  // namespace control
