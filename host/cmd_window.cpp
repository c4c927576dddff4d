// quillora-host window and configure: the control as a host with windows
// holds it. `window` opens a small host window with the control's face and
// calls importar, the import window for a person; `configure` calls
// configurar, the layout editor. Both need a display.

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Commands.h"
#include "host/ControlClient.h"
#include "host/ControlStop.h"
#include "host/OptionValues.h"
#include "ui/qt/Application.h"

namespace host {

namespace {

const std::string OpcionesComunes =
    "         [--library PATH | --progid ID] [--app-dir DIR] [--idioma es|en|pt] [--euros]\n"
    "         [--numero-decimales N] [--rechazar-precio-cero] [--activar-log] [--no-mod-wgh]\n"
    "         [--fam-vacuno T] [--etiqueta-especial T] [--activar-x7cod N]\n"
    "         [--muestra-mensajes 0|1]\n";

const std::string TextoWindow =
    "usage: quillora-host window --path-base DB --path-jwr DIR --path-file DIR\n" +
    OpcionesComunes +
    "Opens a host window holding the control's face, sets the options as the control's\n"
    "properties and calls importar: the import window, in which a person picks a\n"
    "layout button or writes a file name and presses Import. Closing the host window\n"
    "runs the control's termination at once: the import window goes, and an import\n"
    "running in it stops at its next line (status 1). Then it prints Exito=N, the final\n"
    "status, and exits with N (0 done, 1 cancelled or closed, also by Cancelar during\n"
    "an item import, 2 Cancelar while the import window waits or after its import has\n"
    "ended, over that import's status, 10, 11, 12 or 18 as for quillora-host import).\n"
    "Ctrl-C, SIGTERM and SIGHUP do what closing the host window does, a message box\n"
    "that waits for a person closed too, and are named on standard error. The control\n"
    "is found as with quillora-host control; one that cannot be created exits with 1.\n"
    "Needs a display: without one it exits with 69. A wrong command line exits with 64.\n" +
    std::string(LanguageHelp);

const std::string TextoConfigure =
    "usage: quillora-host configure --path-jwr DIR\n" + OpcionesComunes +
    "Sets the options as the control's properties and calls configurar: the layout\n"
    "editor, in which a person opens, edits and saves the layout files of DIR/etc.\n"
    "Returns when the editor is closed, with 0; 1 when the control cannot be created.\n"
    "Ctrl-C, SIGTERM and SIGHUP run the control's termination, which closes the editor\n"
    "and a box that waits for a person; the signal is named and the exit code is 1.\n"
    "The control is found as with quillora-host control. Needs a display: without one\n"
    "it exits with 69. A wrong command line exits with 64.\n" +
    std::string(LanguageHelp);

}  // namespace

const std::string_view WindowHelp = TextoWindow;
const std::string_view ConfigureHelp = TextoConfigure;

namespace {

// The text a property is set to from an option's value; a UsageError for a
// value the option does not take.
using Convertir = std::string (*)(std::string_view opcion, const std::string& valor);

std::string Idioma(std::string_view /*opcion*/, const std::string& valor) {
    return std::to_string(LanguageBase(valor));
}

std::string Numero(std::string_view opcion, const std::string& valor) {
    return std::to_string(Number16(opcion, valor));
}

std::string Sino(std::string_view opcion, const std::string& valor) {
    return ZeroOrOne(opcion, valor) ? "True" : "False";
}

// An import option and the control property it sets, with the value as
// given unless a conversion is named; a flag without a value sets its
// property to True.
struct Opcion {
    std::string_view nombre;
    bool conValor;
    std::string_view propiedad;
    Convertir convertir = nullptr;
};

constexpr std::array<Opcion, 13> Opciones{{
    {"--path-base", true, "PathBase"},
    {"--path-jwr", true, "PathJWR"},
    {"--path-file", true, "PathFile"},
    {"--idioma", true, "Idioma", Idioma},
    {"--euros", false, "Euros"},
    {"--numero-decimales", true, "NumeroDecimales", Numero},
    {"--rechazar-precio-cero", false, "RechazarPrecioCero"},
    {"--activar-log", false, "ActivarLog"},
    {"--no-mod-wgh", false, "No_modWGH"},
    {"--fam-vacuno", true, "FamVacuno"},
    {"--etiqueta-especial", true, "EtiquetaEspecial"},
    {"--activar-x7cod", true, "activarX7COD", Numero},
    {"--muestra-mensajes", true, "MuestraMensajes", Sino},
}};

struct Pedido {
    ControlSource origen;
    std::vector<std::pair<std::string, std::string>> propiedades;
};

const Opcion* Buscar(std::string_view nombre) {
    for (const Opcion& opcion : Opciones) {
        if (opcion.nombre == nombre)
            return &opcion;
    }
    return nullptr;
}

std::string Valor(const Opcion& opcion, const std::string& valor) {
    return opcion.convertir != nullptr ? opcion.convertir(opcion.nombre, valor) : valor;
}

Pedido LeerArgumentos(const Arguments& args, const std::vector<std::string_view>& requeridas) {
    Pedido pedido;
    std::vector<std::string_view> dadas;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (pedido.origen.Take(args, i))
            continue;
        const Opcion* opcion = Buscar(arg);
        if (opcion == nullptr)
            throw UsageError("unknown argument " + arg);
        const std::string valor = opcion->conValor ? OptionValue(args, i) : "True";
        pedido.propiedades.emplace_back(opcion->propiedad, Valor(*opcion, valor));
        dadas.push_back(opcion->nombre);
    }
    pedido.origen.Check();
    for (const std::string_view requerida : requeridas) {
        if (std::find(dadas.begin(), dadas.end(), requerida) == dadas.end())
            throw UsageError(std::string(requerida) + " is required");
    }
    return pedido;
}

// The host's own window: a caption and the control's face below it. Its
// close box ends the command.
class VentanaAnfitrion final : public QWidget {
  public:
    explicit VentanaAnfitrion(std::function<void()> alCerrar) : alCerrar_(std::move(alCerrar)) {
        setWindowTitle("quillora-host");
        auto* columna = new QVBoxLayout(this);
        columna->addWidget(new QLabel("ControlImportVesk", this));
        cara_ = new QWidget(this);
        cara_->setMinimumSize(240, 24);
        columna->addWidget(cara_);
    }

    QWidget* Cara() const { return cara_; }

  protected:
    void closeEvent(QCloseEvent* evento) override {
        evento->accept();
        alCerrar_();
    }

  private:
    std::function<void()> alCerrar_;
    QWidget* cara_ = nullptr;
};

// Why there is no display to show windows on, naming what is set (and
// only what is set) that decided it.
std::string SinPantalla() {
    const auto valor = [](const char* nombre) -> std::optional<std::string> {
        const char* texto = std::getenv(nombre);
        if (texto == nullptr || *texto == '\0')
            return std::nullopt;
        return std::string(nombre) + "=" + texto;
    };
    if (const char* ui = std::getenv("QUILLORA_UI");
        ui != nullptr && std::string_view(ui) == "headless")
        return "QUILLORA_UI=headless asks for none";
    if (const std::optional<std::string> plataforma = valor("QT_QPA_PLATFORM")) {
        return ui::qt::DisplayWanted() ? "the display of " + *plataforma + " cannot be reached"
                                       : *plataforma + " draws windows that no one sees";
    }
    std::string dadas;
    for (const char* nombre : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const std::optional<std::string> dada = valor(nombre))
            dadas += (dadas.empty() ? "" : ", ") + *dada;
    }
    if (dadas.empty())
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "the display cannot be reached (" + dadas + ")";
}

// What both commands do: a display, the control created and its options
// set, then `usar` with it, which gives the exit code.
int ConControl(const Pedido& pedido, const char* orden, std::ostream& err,
               const std::function<int(const ControlLibrary&, Control&)>& usar) {
    if (!ui::qt::DisplayWanted() || ui::qt::ThreadApplication("quillora-host") == nullptr) {
        err << "quillora-host " << orden << ": no display to show windows on: " << SinPantalla()
            << "\n";
        return ExitNoDisplay;
    }
    try {
        const ControlLibrary biblioteca(pedido.origen.Library());
        Control control = biblioteca.Create();
        for (const auto& [propiedad, valor] : pedido.propiedades)
            control.Set(propiedad, valor);
        return usar(biblioteca, control);
    } catch (const ControlError& error) {
        err << "quillora-host " << orden << ": " << error.what() << "\n";
        return 1;
    }
}

// The control's termination as a host window's close or a stop signal runs
// it, from inside the control's own calls: a failure is kept and thrown once
// the command is back at its own level.
class Terminacion {
  public:
    explicit Terminacion(Control& control) : control_(control) {}

    void Ejecutar() noexcept {
        try {
            control_.Call("UserControl_Terminate");
        } catch (const ControlError& error) {
            if (!fallo_)
                fallo_ = error;
        }
    }

    void Comprobar() const {
        if (fallo_)
            throw *fallo_;
    }

  private:
    Control& control_;
    std::optional<ControlError> fallo_;
};

// Says on standard error which signal stopped the command, when one did.
bool Parado(const ControlStop& parada, const char* orden, std::ostream& err) {
    const std::string senal = parada.Senal();
    if (senal.empty())
        return false;
    err << "quillora-host " << orden << ": stopped by " << senal
        << ", which ran the control's termination\n";
    return true;
}

// Exito as the exit code; a text that is no status (which the control never
// gives) is a failure.
int CodigoDeSalida(const std::string& exito) {
    try {
        return std::stoi(exito);
    } catch (const std::logic_error&) {
        return 1;
    }
}

}  // namespace

int RunWindow(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args, {"--path-base", "--path-jwr", "--path-file"});
    return ConControl(pedido, "window", err,
                      [&out, &err](const ControlLibrary& biblioteca, Control& control) {
                          QEventLoop bucle;
                          Terminacion terminacion(control);
                          // Closing the host window runs the termination at
                          // once, from inside a running import too, which
                          // then stops at its next line; a run still waiting
                          // for a person ends, so that Exito is the final
                          // status. A stop signal does the same.
                          const auto cerrar = [&] {
                              terminacion.Ejecutar();
                              bucle.quit();
                          };
                          VentanaAnfitrion ventana(cerrar);
                          const ControlStop parada(biblioteca, cerrar);
                          const HRESULT cara = biblioteca.EmbedFace(control, ventana.Cara());
                          if (FAILED(cara))
                              throw ControlError("QuilloraEmbedFace: " + DescribeHresult(cara));
                          ventana.show();
                          control.Call("importar");
                          bucle.exec();
                          terminacion.Comprobar();
                          Parado(parada, "window", err);
                          const std::string exito = control.Get("Exito");
                          out << "Exito=" << exito << std::endl;
                          return CodigoDeSalida(exito);
                      });
}

int RunConfigure(const Arguments& args, std::ostream& /*out*/, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args, {"--path-jwr"});
    return ConControl(pedido, "configure", err,
                      [&err](const ControlLibrary& biblioteca, Control& control) {
                          Terminacion terminacion(control);
                          // From inside the editor's modal loop, which then ends.
                          const ControlStop parada(biblioteca, [&] { terminacion.Ejecutar(); });
                          control.Call("configurar");
                          terminacion.Comprobar();
                          return Parado(parada, "configure", err) ? 1 : 0;
                      });
}

}  // namespace host
