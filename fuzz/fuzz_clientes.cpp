// The customer files on any bytes. Every line, as the importer reads it, is
// cut by both layouts (A "\clientes.dat", B "\clientesx.dat"): each text is
// no wider than its columns, only a value beyond its range fails, and a code
// that the search reads is the code that is stored. Then the whole importer
// runs on the file under each name, and ends with 0 or 12, never at 4.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorClientes.h"
#include "import_engine/VarPublics.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace {

using control::Cliente;
using control::DisenoClientes;

struct Ancho {
    std::string Cliente::*campo;
    std::size_t a;  // the widest text of layout A
    std::size_t b;  // of layout B (0: up to the end of the line)
};

constexpr Ancho kAnchos[] = {
    {&Cliente::textoCodigo, 5, 4}, {&Cliente::nombre, 100, 90}, {&Cliente::data1, 25, 30},
    {&Cliente::data2, 100, 0},     {&Cliente::data3, 25, 4},    {&Cliente::data4, 25, 0},
};

void Comprobar(bool condicion) {
    if (!condicion) {
        std::abort();
    }
}

void Cortar(const std::string& linea, DisenoClientes diseno) {
    Cliente cliente;
    try {
        cliente = control::CortarCliente(linea, diseno);
    } catch (const platform::ConversionError& error) {
        Comprobar(error.number() == platform::ConversionError::kOverflow);
        return;
    }
    for (const Ancho& ancho : kAnchos) {
        const std::size_t maximo = diseno == DisenoClientes::A ? ancho.a : ancho.b;
        Comprobar(maximo == 0 || platform::CharLength(cliente.*ancho.campo) <= maximo);
    }
    try {
        Comprobar(control::CodigoDeBusqueda(cliente.textoCodigo) == cliente.codigo);
    } catch (const dao::Error& error) {
        Comprobar(error.number() == dao::err::SyntaxError);
    }
}

void Importar(const char* nombre, const char* otro, std::string_view bytes) {
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    std::filesystem::remove(fuzz::EscribirEntrada(otro, ""));
    fuzz::EscribirEntrada(nombre, bytes);
    fuzz::EjecutarEnBase({"delete from cliente"});
    control::CmdClientes_Click(*ventana);
    fuzz::ComprobarEstado({0, 12});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores();
    const std::string_view bytes = fuzz::Texto(data, size);
    const std::vector<std::string> lineas =
        platform::ReadAllLines(fuzz::EscribirEntrada("clientes.dat", bytes));
    for (const std::string& linea : lineas) {
        Cortar(linea, DisenoClientes::A);
        Cortar(linea, DisenoClientes::B);
    }
    if (lineas.size() <= fuzz::kLineasConEspera) {
        Importar("clientes.dat", "clientesx.dat", bytes);
        Importar("clientesx.dat", "clientes.dat", bytes);
    }
    return 0;
}
