// The customer-export converter: fields, values, skipped lines, the output
// file, and the tables of mode "ESP".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/Utf8.h"
#include "tests/control/frmimportarPrueba.h"

namespace pruebas {
namespace {

using control::frmimportar;

class Tolvera : public VentanaImportar {
  protected:
    void Exportacion(const std::vector<std::string>& lineas) {
        std::string bytes;
        for (const std::string& linea : lineas)
            bytes += platform::Utf8ToCp1252(linea) + "\r\n";
        testsupport::writeBytes(exportacion, bytes);
    }

    // The lines of "\fart.dat", each checked to end with CR LF.
    std::vector<std::string> Fart() {
        const std::string texto = testsupport::readBytes(app / "fart.dat");
        std::vector<std::string> lineas;
        for (std::size_t pos = 0; pos < texto.size();) {
            const std::size_t fin = texto.find("\r\n", pos);
            EXPECT_NE(fin, std::string::npos) << texto;
            if (fin == std::string::npos)
                break;
            lineas.push_back(platform::Cp1252ToUtf8(texto.substr(pos, fin - pos)));
            pos = fin + 2;
        }
        return lineas;
    }

    // Three items with a key each.
    void ArticulosConTeclas() {
        Articulos("articulo.bal", 3);
        Importar("articulo.bal");
        for (const std::int32_t codigo : {1, 2, 3}) {
            Insertar("teclas", {{"codi_tec", std::int16_t(codigo)},
                                {"Tabla", std::int16_t{1}},
                                {"secc_maqui", std::int16_t{1}},
                                {"codigo", codigo},
                                {"borrado", false}});
        }
    }

    fs::path exportacion = dir / "exp.sec";
};

TEST_F(Tolvera, RecordsBecomeFixedColumnLinesAndEverythingElseIsSkipped) {
    struct Caso {
        std::string linea;
        std::string salida;  // empty: skipped
    };
    const std::vector<Caso> casos{
        // Field 4 equal to B leaves the code; "N" gives a unit item.
        {"\"201234@0012@x@1234@Manzana@N@1.5@resto",
         "20123420123412MANZANA                  0000150U"},
        // Field 4 of 77 replaces the code; a lower-case n weighs; the comma ends the price.
        {"\"205678@  07@x@77@ pera  @n@12,5@", "20567800007707PERA                     0001200W"},
        // 10000 is out of the replacement range.
        {"\"205678@0001@x@10000@Kiwi@S@0.01@", "20567820567801KIWI                     0000001W"},
        // An "@" in a field's first position belongs to that field.
        {"\"201234@@12@x@0@Uva@N@2@", "20123420123402UVA                      0000200U"},
        // Longer than 25: cut; accents removed, Ñ and signs blanked.
        {"\"201234@0001@x@0@Piña ácida de temporada extra@N@3@",
         "20123420123401PI A ACIDA DE TEMPORADA E0000300U"},
        {"\"201234@0001@x@0@ Exactamente veinticinco 5 @N@3@",
         "20123420123401EXACTAMENTE VEINTICINCO 50000300U"},
        {"\"200000@0001@x@0@B cero@N@1@", ""},
        {"\"2@0001@x@0@Sin B@N@1@", ""},
        {"\"301234@0001@x@0@No registro@N@1@", ""},
        {"201234@0001@x@0@Sin comilla@N@1@", ""},
        {"\"201234@0001@x@0@Seis campos@N", ""},
        {"\"201234 sin arrobas", ""},
        {"", ""},
    };
    std::vector<std::string> lineas;
    std::vector<std::string> esperadas;
    for (const Caso& caso : casos) {
        lineas.push_back(caso.linea);
        if (!caso.salida.empty())
            esperadas.push_back(caso.salida);
    }
    Exportacion(lineas);
    testsupport::writeBytes(app / "fart.dat", "contenido viejo\r\n");
    estado.ModoConversion = "STD";
    const auto ventana = Interactiva();
    ventana->adaptaTolvera(exportacion.string());
    const std::vector<std::string> salida = Fart();
    ASSERT_EQ(salida.size(), esperadas.size());
    for (std::size_t i = 0; i < salida.size(); ++i) {
        EXPECT_EQ(salida[i], esperadas[i]);
        EXPECT_EQ(platform::CharLength(salida[i]), 47U);
    }

    Exportacion({"cabecera", "\"3 nada"});
    ventana->adaptaTolvera(exportacion.string());
    EXPECT_EQ(testsupport::readBytes(app / "fart.dat"), "");
}

TEST_F(Tolvera, ModeEspEmptiesItemsAndKeysOnlyOnceTheExportIsConverted) {
    ArticulosConTeclas();
    const auto ventana = Interactiva();
    estado.ModoConversion = "ESP";
    EXPECT_THROW(ventana->adaptaTolvera((dir / "no-existe.sec").string()), platform::FileError);
    EXPECT_EQ(Filas("select * from articulo"), 3);
    EXPECT_EQ(Filas("select * from teclas"), 3);

    Exportacion({"\"201234@0001@x@0@Manzana@N@1.5@"});
    estado.ModoConversion = "esp";  // anything but "ESP" updates
    ventana->adaptaTolvera(exportacion.string());
    EXPECT_EQ(Filas("select * from articulo"), 3);

    estado.ModoConversion = "ESP";
    ventana->adaptaTolvera(exportacion.string());
    EXPECT_EQ(Filas("select * from articulo"), 0);
    EXPECT_EQ(Filas("select * from teclas"), 0);
    EXPECT_EQ(Fart().size(), 1U);
}

}  // namespace
}  // namespace pruebas
