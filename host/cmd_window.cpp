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
#include "host/LanguageOption.h"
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
    "runs the control's termination (which closes the import window), prints Exito=N,\n"
    "the final status, and exits with N (2, the import window's Cancel, is also the\n"
    "exit code of a wrong command line). The control is found as with quillora-host\n"
    "control. Needs a display.\n" +
    std::string(LanguageHelp);

const std::string TextoConfigure =
    "usage: quillora-host configure --path-jwr DIR\n" + OpcionesComunes +
    "Sets the options as the control's properties and calls configurar: the layout\n"
    "editor, in which a person opens, edits and saves the layout files of DIR/etc.\n"
    "Returns when the editor is closed. The control is found as with quillora-host\n"
    "control. Needs a display.\n" +
    std::string(LanguageHelp);

}  // namespace

const std::string_view WindowHelp = TextoWindow;
const std::string_view ConfigureHelp = TextoConfigure;

namespace {

// The text a property is set to from an option's value; a UsageError for a
// value the option does not take.
using Convertir = std::string (*)(const std::string& valor);

std::string Idioma(const std::string& valor) {
    return std::to_string(LanguageBase(valor));
}

std::string Sino(const std::string& valor) {
    if (valor != "0" && valor != "1")
        throw UsageError("--muestra-mensajes takes 0 or 1, not \"" + valor + "\"");
    return valor == "1" ? "True" : "False";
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
    {"--numero-decimales", true, "NumeroDecimales"},
    {"--rechazar-precio-cero", false, "RechazarPrecioCero"},
    {"--activar-log", false, "ActivarLog"},
    {"--no-mod-wgh", false, "No_modWGH"},
    {"--fam-vacuno", true, "FamVacuno"},
    {"--etiqueta-especial", true, "EtiquetaEspecial"},
    {"--activar-x7cod", true, "activarX7COD"},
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
    return opcion.convertir != nullptr ? opcion.convertir(valor) : valor;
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
        if (opcion->conValor && i + 1 == args.size())
            throw UsageError(arg + " needs a value");
        const std::string valor = opcion->conValor ? args[++i] : "True";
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

// What both commands do: a display, the control created and its options
// set, then `usar` with it, which gives the exit code.
int ConControl(const Pedido& pedido, const char* orden, std::ostream& err,
               const std::function<int(const ControlLibrary&, Control&)>& usar) {
    if (!ui::qt::DisplayWanted() || ui::qt::ThreadApplication("quillora-host") == nullptr) {
        err << "quillora-host " << orden
            << ": no display to show windows on (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)\n";
        return 1;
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
                      [&out](const ControlLibrary& biblioteca, Control& control) {
                          QEventLoop bucle;
                          VentanaAnfitrion ventana([&bucle] { bucle.quit(); });
                          const HRESULT cara = biblioteca.EmbedFace(control, ventana.Cara());
                          if (FAILED(cara))
                              throw ControlError("QuilloraEmbedFace: " + DescribeHresult(cara));
                          ventana.show();
                          control.Call("importar");
                          bucle.exec();
                          // The termination ends a run still waiting for a
                          // person, so that Exito is the run's final status.
                          control.Call("UserControl_Terminate");
                          const std::string exito = control.Get("Exito");
                          out << "Exito=" << exito << std::endl;
                          return CodigoDeSalida(exito);
                      });
}

int RunConfigure(const Arguments& args, std::ostream& /*out*/, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args, {"--path-jwr"});
    return ConControl(pedido, "configure", err, [](const ControlLibrary&, Control& control) {
        control.Call("configurar");
        return 0;
    });
}

}  // namespace host
