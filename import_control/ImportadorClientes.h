#pragma once

// The customer importer of the import window: the customer file of the
// shop's merchandise system into the host table cliente, each added or
// changed customer marked for transmission.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbaccess/dao.h"
#include "ui/Form.h"

namespace control {

// The two customer files: layout A "\clientes.dat", layout B "\clientesx.dat".
enum class DisenoClientes { A, B };

// One customer line as cut.
struct Cliente {
    std::string textoCodigo;  // the code's columns as cut
    std::int32_t codigo = 0;
    std::string nombre;
    std::string data1;
    std::string data2;
    std::string data3;
    std::string data4;
    std::int16_t factura = 0;  // invoice digit
    double descuento = 0.0;
};

// Cuts a line by its layout. A code, invoice digit or discount beyond its
// range raises platform::ConversionError (overflow).
Cliente CortarCliente(std::string_view linea, DisenoClientes diseno);

// The per-line log text: the code text, name and Data1 to Data4 as held,
// separated by single spaces.
std::string LineaLogCliente(const Cliente& cliente);

// The code text as the search reads it: blanks around an optional sign and
// digits ("0042" is 42). Any other text raises the database engine's
// rejection of the criterion it would make (3075), so that no text of the
// file ever becomes part of a criterion.
std::int32_t CodigoDeBusqueda(std::string_view textoCodigo);

// Writes the customer into the row being edited or added: cod_cli, nom_cli,
// Data1 to Data4, discount and factura, then tran_cli := "" when `cambiado`.
// For an existing row, `cambiado` comes from DifiereCliente.
void EscribirCliente(dao::Recordset& rs, const Cliente& cliente, bool cambiado);

// True when a stored column of the current row differs from the customer:
// texts exactly, numbers by value, a Null never differing.
bool DifiereCliente(const dao::Recordset& rs, const Cliente& cliente);

// The Click handler of CmdClientes, also run by the dispatcher for
// "CLIENTES.DAT".
void CmdClientes_Click(ui::Form& ventana);

}  // namespace control
