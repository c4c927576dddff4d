#include "archiver/boot.h"

#include <array>
#include <filesystem>
#include <optional>

#include "archiver/proc.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace archiver {
namespace {

constexpr std::size_t kLineasFifo = 7;

using LineasFifo = std::array<std::string, kLineasFifo>;

void BorrarRegistroAnterior() {
    if (const auto registro = platform::FindNoCase(RutaRegistro())) {
        platform::DeleteFile(*registro);
    }
}

// The seven lines of the hand-off file; fewer is an error, more are ignored.
LineasFifo LeerFifo(const std::filesystem::path& fifo) {
    platform::TextFileReader lector(fifo);
    LineasFifo lineas;
    for (std::string& linea : lineas) {
        if (!lector.ReadLine(linea)) {
            throw ErrorArchivador(kErrorFinDeFichero,
                                  "the hand-off file holds fewer than seven lines");
        }
    }
    return lineas;
}

// The archive folder "S" beside the host database; one level only, so its
// parent must exist.
void CrearCarpetaArchivo(const std::string& dirBD) {
    const std::filesystem::path carpeta = platform::SubPath(dirBD, "\\S");
    if (!platform::FolderExists(carpeta)) {
        std::filesystem::create_directory(platform::ResolveNoCase(carpeta));
    }
}

// Runs the archive in the mode the hand-off file names.
void Archivar(const std::string& modo) {
    const std::string palabra = platform::LowerCase(modo);
    if (palabra == "proctotalhistorico") {
        ProcesarHistorico(false);
    } else if (palabra == "procsiosi") {
        ProcesarHistorico(true);
    } else {
        throw ErrorArchivador(kErrorModoDesconocido, "unknown run mode");
    }
}

void Arrancar() {
    Var& v = Variables();
    v.CarpetaPrograma = platform::ProgramFolder();
    BorrarRegistroAnterior();
    const auto fifo = platform::FindNoCase(v.CarpetaPrograma / "fifo");
    if (!fifo) {
        MensajeCritico("This program must be executed by Sarnow+");
        throw FinDelPrograma{};
    }
    const LineasFifo lineas = LeerFifo(*fifo);
    v.RutaBD = lineas[0];
    v.RutaIni = lineas[1];
    v.DirBD = CarpetaDe(v.RutaBD);
    CrearCarpetaArchivo(v.DirBD);
    LeerConfiguracion();
    Archivar(lineas[2]);
}

}  // namespace

std::string CarpetaDe(std::string_view rutaBD) {
    const auto separador = rutaBD.find_last_of("\\/");
    if (separador == std::string_view::npos) {
        throw ErrorArchivador(kErrorNombreFichero, "the database path names no folder");
    }
    return std::string(rutaBD.substr(0, separador));
}

void Main() {
    ReiniciarVariables();
    try {
        Arrancar();
    } catch (const FinDelPrograma&) {
        // Already reported.
    } catch (...) {
        try {
            MensajeCritico("Este programa sólo puede ser ejecutado desde Sarnow+");
        } catch (...) {
            // Nothing more can be told to anyone.
        }
    }
    Variables().Progreso.Unload();
}

}  // namespace archiver
