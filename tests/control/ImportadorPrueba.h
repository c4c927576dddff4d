#pragma once

// Fixture of the tests of the import window's side-file importers: a host
// database of the host's own schema, an input folder (PathFile), an
// application folder, the process log and the import window's controls, on a
// temporary folder; messages are recorded by this thread's headless dialogs.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "tests/engine/s_BaseHost.h"
#include "ui/Dialogs.h"

namespace pruebas_control {

class ImportadorPrueba : public pruebas_s::BaseHostPrueba {
  protected:
    void SetUp() override;

    // Writes a file of the input folder: the lines in Windows-1252, each
    // ended by CR LF.
    void FicheroEntrada(const std::string& nombre, const std::vector<std::string>& lineas) const;
    // The same in the application folder (nombre may hold "etc/").
    void FicheroAplicacionConLineas(const std::string& nombre,
                                    const std::vector<std::string>& lineas) const;

    // The texts of the message boxes shown so far.
    std::vector<std::string> Mensajes() const;

    // The process log's lines without their date and time.
    std::vector<std::string> TextosLog() const;

    std::filesystem::path carpetaEntrada() const { return rutaBase().parent_path() / "ficheros"; }
    std::filesystem::path carpetaAplicacion() const { return rutaBase().parent_path() / "app"; }

    std::unique_ptr<ui::Form> ventanaImportar = control::CrearFormularioImportar();
};

}  // namespace pruebas_control
