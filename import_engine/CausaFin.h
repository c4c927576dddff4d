#pragma once

// Why the last import of this thread ended as it did, as data: the kind of
// cause, the error that did it (its number and description), and the file,
// line and field it concerns. The item-file driver, the import window's
// dispatcher and its side-file importers record it as they end; a host that
// runs the engine in its own process (quillora-host import) reads it to name
// the cause, without reading the process log, whose lines stay as they are.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

namespace engine {

// An error as data: its number (0 when it has none), its description, and
// the database column or the file it names, when it names one.
struct DatosError {
    int numero = 0;
    std::string descripcion{};
    std::string columna{};
    std::filesystem::path fichero{};
};

// The data of a database, conversion, file or subscript error (those carry
// numbers); any other error gives only its text.
DatosError DatosDeError(const std::exception& error);

enum class MotivoFin {
    Ninguno,            // done, or nothing recorded
    Cancelacion,        // a cancel request ended the run
    DisenoFalta,        // the layout file is missing (fichero: the path asked for)
    DisenoIlegible,     // the layout file exists but cannot be read (error)
    DisenoIncorrecto,   // the layout file is no layout (fichero, lineaDiseno, codigo,
                        // valor, detalle)
    CodigoDesconocido,  // a field code the interpreter does not know (fichero, lineaDiseno,
                        // codigo; entrada and lineaEntrada where it was met)
    DatoIncorrecto,     // a field's text or extra that the interpreter cannot store
                        // (fichero, lineaDiseno, codigo, extra, inicio, fin, valor, error;
                        // entrada, lineaEntrada)
    ErrorEnLinea,       // an error (of the database, mostly) while a line was handled
                        // (error; entrada, lineaEntrada)
    BaseDeDatos,        // the database or its item table cannot be opened (fichero, error)
    EntradaFalta,       // the input file is missing, a folder, empty or unreadable
                        // (fichero; error when reading failed)
    ResultadoFalla,     // the result file cannot be created or written (fichero, error)
    ConversorFalla,     // a converter program cannot be started (fichero, error)
    SinSeccionActiva,   // the family or seller import found no active section
    ErrorEjecucion,     // any other error of the run (error; entrada, lineaEntrada and
                        // codigo, the step, when a line's step failed)
};

struct CausaFin {
    std::int16_t estado = 0;  // the status the run ended with
    MotivoFin motivo = MotivoFin::Ninguno;
    DatosError error{};  // the error that ended the run, when one did
    // The file the cause concerns: the layout, the input file, the result
    // file, a converter program or the database.
    std::filesystem::path fichero{};
    // In a layout: its line at fault (1 the first), the field code on it, the
    // field's extra number and positions, the value at fault (a layout's
    // value, or the text a field cut from the input line), and what is wrong,
    // in English, naming the line (DisenoIncorrecto).
    std::int32_t lineaDiseno = 0;
    std::string codigo{};
    std::int16_t extra = 0;
    std::int32_t inicio = 0;
    std::int32_t fin = 0;
    std::string valor{};
    std::string detalle{};
    // The input file and its line (1 the first) being handled; 0 when none was.
    std::filesystem::path entrada{};
    std::int32_t lineaEntrada = 0;
};

struct CampoFia;

// The cause of a line stopped by a layout field: TrataDato's result 0 (an
// unknown code) or -1 (a text or extra it cannot store, with its `error`);
// the field, the layout and the field's line in it, the text it cut. The
// caller adds the input line.
CausaFin CausaDeCampo(std::int16_t resultado, const CampoFia& campo,
                      const std::filesystem::path& diseno, std::int32_t lineaDiseno,
                      std::string texto, DatosError error);

// Records the cause of the end of this thread's import (Estado().Causa).
void AnotarCausa(CausaFin causa);

// Forgets the cause recorded: a run starts.
void OlvidarCausa();

// The cause recorded by the last run of this thread.
const CausaFin& UltimaCausa();

}  // namespace engine
