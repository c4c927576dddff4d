#pragma once

// The import window's tests: the item-file set-up of the driver's tests (an
// application folder, a host data folder with its layouts, an input folder
// and a host database with two sections), with the import window as the
// engine's output surface. Every test ends with the window unloaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_control/frmimportar.h"
#include "tests/engine/importararticulosPrueba.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"

namespace pruebas {

// Runs a function whenever a control of the watched window changes.
class AlCambiar final : public ui::FormObserver {
  public:
    AlCambiar(ui::Form& ventana, std::function<void(const std::string&)> accion)
        : ventana_(&ventana), accion_(std::move(accion)) {
        ventana_->AddObserver(this);
    }
    ~AlCambiar() override {
        if (ventana_ != nullptr)
            ventana_->RemoveObserver(this);
    }
    AlCambiar(const AlCambiar&) = delete;
    AlCambiar& operator=(const AlCambiar&) = delete;

    void ControlChanged(const std::string& nombre) override { accion_(nombre); }
    void WindowChanged() override {}
    void FormDestroyed() override { ventana_ = nullptr; }

  private:
    ui::Form* ventana_;
    std::function<void(const std::string&)> accion_;
};

class VentanaImportar : public Importacion {
  protected:
    void SetUp() override {
        Importacion::SetUp();
        engine::Estado().frmimportar = nullptr;
        Diseno("articulo.bal", DisenoBasico);
    }

    void TearDown() override {
        control::frmimportar::Descargar();
        ui::ThreadHeadlessDialogs().Clear();
        Importacion::TearDown();
    }

    // An item file of `n` items, codes 1 to n, in section 1.
    void Articulos(const std::string& fichero, int n) {
        std::vector<std::string> lineas;
        for (int i = 1; i <= n; ++i)
            lineas.push_back(Linea(i, 1, i, 125, "Articulo " + std::to_string(i)));
        Entrada(fichero, lineas);
    }

    // Lines of the process log, without their date and "-->".
    std::vector<std::string> LineasLog() {
        std::vector<std::string> lineas;
        const std::string texto = Log();
        for (std::size_t pos = 0; pos < texto.size();) {
            std::size_t fin = texto.find("\r\n", pos);
            if (fin == std::string::npos)
                fin = texto.size();
            const std::string linea = texto.substr(pos, fin - pos);
            const std::size_t flecha = linea.find("-->");
            lineas.push_back(flecha == std::string::npos ? linea : linea.substr(flecha + 3));
            pos = fin + 2;
        }
        return lineas;
    }

    bool EnLog(const std::string& linea) {
        const std::vector<std::string> lineas = LineasLog();
        return std::find(lineas.begin(), lineas.end(), linea) != lineas.end();
    }

    // A shown, interactive window.
    std::shared_ptr<control::frmimportar> Interactiva() {
        engine::Estado().Fichero.clear();
        return control::frmimportar::Mostrar();
    }
};

}  // namespace pruebas
