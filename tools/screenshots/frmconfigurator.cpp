// The layout editor: just loaded, editing a layout with fields, a field
// refused with its message box over the window, a layout with fields that
// cannot be cut, and a file that cannot be read as a layout with its message.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_control/frmconfigurator.h"
#include "import_engine/VarPublics.h"
#include "platform/TextFile.h"
#include "tools/screenshots/Screenshots.h"
#include "ui/Dialogs.h"
#include "ui/qt/QtDialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace control::configurador;

// The layouts of the host folder, by name, line by line.
struct Disposicion {
    const char* nombre;
    std::vector<const char*> lineas;
};

const Disposicion kDisposiciones[] = {
    {"articulo.bal",
     {
         "1",
         R"("COD","Código",1,6,0)",
         R"("PLU","Plu",7,10,0)",
         R"("PRC","Precio",11,17,0)",
         R"("TXT","Texto",20,40,1)",
         R"("TXT","Texto",41,61,2)",
         R"("TARIF.","TARIFAS 1 a 10",62,68,1)",
     }},
    // Fields that cannot be cut from a line: from 0, and ending before it starts.
    {"raro.dat",
     {
         "1",
         R"("PLU","Plu",0,4,0)",
         R"("COD","Código",1,6,0)",
         R"("PRC","Precio",12,7,0)",
     }},
    // The last field line is cut short.
    {"malo.dat",
     {
         "1",
         R"("COD","Código",1,6,0)",
         R"("PLU","Plu",7)",
     }},
};

// A host folder with the layouts above, as the editor finds them; the import
// state points at it while the state is drawn.
class CarpetaHost {
  public:
    CarpetaHost()
        : carpeta_(fs::temp_directory_path() /
                   ("quillora-editor-" + std::to_string(std::random_device()()))) {
        fs::create_directories(carpeta_ / "etc");
        for (const Disposicion& disposicion : kDisposiciones) {
            platform::TextFileWriter fia(
                carpeta_ / "etc" / (std::string(disposicion.nombre) + ".fia"),
                platform::TextFileWriter::Mode::Create);
            for (const char* linea : disposicion.lineas) {
                fia.WriteLine(linea);
            }
            fia.Close();
        }
        engine::Estado() = engine::VarPublics();
        engine::Estado().PathJWR = carpeta_.string();
        engine::Estado().MuestraMensajes = true;
    }
    ~CarpetaHost() {
        engine::Estado() = engine::VarPublics();
        std::error_code ignorado;
        fs::remove_all(carpeta_, ignorado);
    }
    CarpetaHost(const CarpetaHost&) = delete;
    CarpetaHost& operator=(const CarpetaHost&) = delete;

  private:
    fs::path carpeta_;
};

void Abrir(control::frmconfigurator& editor, const char* nombre) {
    editor.Ventana().Edit(kTxtFichero, nombre);
    editor.Ventana().Click(kCmdEditar);
}

// The editor with the example layout open and a new field typed in.
void Editando(control::frmconfigurator& editor) {
    ui::Form& ventana = editor.Ventana();
    Abrir(editor, "articulo.bal");
    ventana.Select(kCmbTipo, 17);  // PRC1
    ventana.Edit(kTxtInicio, "69");
    ventana.Edit(kTxtFin, "75");
}

// Message boxes recorded instead of shown, so that a refusal's message is
// known without waiting for a person.
class Recogidas final : public ui::Dialogs {
  public:
    void MsgBox(const std::string& texto, const std::string& titulo, ui::Icon icono) override {
        mensajes.push_back({texto, titulo, icono});
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::vector<ui::HeadlessDialogs::Message> mensajes;
};

// The top-level window that draws the form.
QWidget* VentanaDe(const ui::Form& form) {
    const QString definicion = QString::fromStdString(form.Definition());
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (ventana->isVisible() && ventana->findChild<QWidget*>(definicion) != nullptr) {
            return ventana;
        }
    }
    return nullptr;
}

// The window with a message box drawn over its middle, as a person sees it
// while the box waits.
QPixmap ConCaja(QWidget& ventana, QMessageBox& caja) {
    caja.show();                        // the box wraps a long text as it is shown
    QCoreApplication::processEvents();  // the window's and the box's layouts settle first
    QPixmap foto = ventana.grab();
    const QPixmap dibujo = caja.grab();
    const int barra = caja.fontMetrics().height() + 8;
    const QRect marco((foto.width() - dibujo.width()) / 2,
                      (foto.height() - dibujo.height() - barra) / 2, dibujo.width(),
                      dibujo.height() + barra);
    QPainter pintor(&foto);
    pintor.fillRect(marco.adjusted(-1, -1, 1, 1), QColor(90, 90, 90));
    pintor.fillRect(marco.x(), marco.y(), marco.width(), barra, QColor(44, 82, 140));
    pintor.setPen(Qt::white);
    pintor.drawText(QRect(marco.x() + 8, marco.y(), marco.width() - 8, barra), Qt::AlignVCenter,
                    caja.windowTitle());
    pintor.drawPixmap(marco.x(), marco.y() + barra, dibujo);
    caja.hide();
    return foto;
}

// The editor loaded and shown over the example host folder, its texts in the
// host's language: Spanish (0), English (1000) or Portuguese (2000).
struct EditorMostrado {
    CarpetaHost host;
    control::frmconfigurator editor;

    explicit EditorMostrado(std::int16_t idioma = 0) {
        engine::FijarIdioma(idioma);
        editor.Form_Load();
        editor.Ventana().Show();
    }
};

void Cargada(screenshots::Camera& camera) {
    EditorMostrado mostrado;
    camera.Photo(mostrado.editor.Ventana());
}

void ConCampos(screenshots::Camera& camera, std::int16_t idioma = 0) {
    EditorMostrado mostrado(idioma);
    Editando(mostrado.editor);
    camera.Photo(mostrado.editor.Ventana());
}

// The window with the one message that `accion` makes, drawn as the Qt box
// over it. The model's message is caught without waiting for a person.
void ConMensaje(screenshots::Camera& camera, control::frmconfigurator& editor,
                const std::function<void()>& accion) {
    Recogidas recogidas;
    ui::Dialogs& anteriores = ui::CurrentDialogs();
    ui::SetCurrentDialogs(&recogidas);
    accion();
    ui::SetCurrentDialogs(&anteriores);
    if (recogidas.mensajes.size() != 1) {
        throw std::runtime_error("the action did not show one message");
    }
    QWidget* ventana = VentanaDe(editor.Ventana());
    if (ventana == nullptr) {
        throw std::runtime_error("the editor is not on the screen");
    }
    const auto& mensaje = recogidas.mensajes.front();
    const auto caja = camera.Dialogs().MakeMessageBox(mensaje.text, mensaje.title, mensaje.icon);
    QLabel foto;
    foto.setPixmap(ConCaja(*ventana, *caja));
    foto.setFixedSize(foto.pixmap().size());
    foto.setWindowTitle(ventana->windowTitle());
    camera.Photo(foto);
}

// A field whose end falls into the TXT field at 41-61, refused.
void Rechazo(screenshots::Camera& camera) {
    EditorMostrado mostrado;
    control::frmconfigurator& editor = mostrado.editor;
    Editando(editor);
    editor.Ventana().Edit(kTxtInicio, "18");
    editor.Ventana().Edit(kTxtFin, "45");
    ConMensaje(camera, editor, [&editor] { editor.Ventana().Click(kCmdNuevo); });
}

// Every field line of the file, those that cannot be cut included.
void NoCortables(screenshots::Camera& camera) {
    EditorMostrado mostrado;
    Abrir(mostrado.editor, "raro.dat");
    camera.Photo(mostrado.editor.Ventana());
}

// A file that cannot be read as a layout, reported in the window's language.
void Ilegible(screenshots::Camera& camera, std::int16_t idioma) {
    EditorMostrado mostrado(idioma);
    control::frmconfigurator& editor = mostrado.editor;
    ConMensaje(camera, editor, [&editor] { Abrir(editor, "malo.dat"); });
}

const screenshots::Register frmconfigurator(
    "frmconfigurator", {
                           {"loaded", Cargada},
                           {"editing", [](screenshots::Camera& c) { ConCampos(c); }},
                           {"refused", Rechazo},
                           {"editing-en", [](screenshots::Camera& c) { ConCampos(c, 1000); }},
                           {"editing-pt", [](screenshots::Camera& c) { ConCampos(c, 2000); }},
                           {"uncuttable", NoCortables},
                           {"unreadable", [](screenshots::Camera& c) { Ilegible(c, 0); }},
                           {"unreadable-en", [](screenshots::Camera& c) { Ilegible(c, 1000); }},
                       });

}  // namespace
