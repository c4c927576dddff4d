// The import window: idle with its layout buttons, during an item import and
// after it. Each state runs on a host database, layouts and an item file of
// its own in a temporary folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_control/FormularioImportar.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "platform/TextFile.h"
#include "tools/screenshots/Screenshots.h"
#include "ui/Form.h"

namespace {

namespace fs = std::filesystem;
using control::frmimportar;

// Item lines written to the input file articulo.bal, numbered 1 to 60.
constexpr int LineasFichero = 60;
// The list count at which the import is photographed mid-way, below the 60 lines of the item file.
constexpr int LineasFotoDurante = 24;

// An application folder, a host data folder with six layouts, an input folder
// with an item file and a host database with one section, all removed again
// with the import state.
class Escenario {
  public:
    // The folder name carries the process id, so all states of one run reuse one folder; each
    // state builds it and its destructor removes it before the next state starts.
    Escenario()
        : carpeta_(fs::temp_directory_path() /
                   ("quillora-frmimportar-" + std::to_string(::getpid()))) {
        // QUILLORA_APP_DIR is pointed at app, overwriting any value, and unset again by the
        // destructor.
        for (const char* sub : {"app", "jwr/etc", "ficheros"})
            fs::create_directories(carpeta_ / sub);
        ::setenv("QUILLORA_APP_DIR", (carpeta_ / "app").c_str(), 1);
        CrearBase();
        // Six layout names, each written with the same fields by EscribirDiseno.
        for (const char* diseno : {"articulo.bal", "ofertas.dat", "precios.txt", "balanza2.dat",
                                   "tienda.asc", "verduras.dat"})
            EscribirDiseno(diseno);
        EscribirArticulos();
        // The control state is initialised only after the files exist, then pointed at the folder:
        // the database, the layouts under jwr, the input under ficheros; MuestraMensajes is off
        // and no file is preset.
        engine::InicializarEstadoControl();
        engine::VarPublics& estado = engine::Estado();
        estado.PathBase = (carpeta_ / "host.mdb").string();
        estado.PathJWR = (carpeta_ / "jwr").string();
        estado.PathFile = (carpeta_ / "ficheros").string();
        estado.MuestraMensajes = false;
        estado.Fichero.clear();
    }

    ~Escenario() {
        // The window is unloaded before the state is reset and the folder removed; removal errors
        // go into error instead of leaving the destructor.
        frmimportar::Descargar();
        engine::Estado() = engine::VarPublics();
        ::unsetenv("QUILLORA_APP_DIR");
        std::error_code error;
        fs::remove_all(carpeta_, error);
    }

    // Not copyable: two copies would remove the same folder.
    Escenario(const Escenario&) = delete;
    Escenario& operator=(const Escenario&) = delete;

  private:
    void CrearBase() {
        const std::string base = (carpeta_ / "host.mdb").string();
        // The empty host schema comes first, then one section row: code 1, machine section 1, not
        // deleted; the integer fields take std::int16_t values.
        host::CreateHostDatabase(base);
        dao::Database db = engine::Estado().Motor().OpenDatabase(base);
        dao::Recordset seccion = db.OpenRecordset("select * from seccion");
        seccion.AddNew();
        seccion.Fields("codi_ident") = std::int16_t{1};
        seccion.Fields("secc_maqui") = std::int16_t{1};
        seccion.Fields("borrado") = false;
        seccion.Update();
        seccion.Close();
        db.Close();
    }

    // Code, counter, PLU, price and description.
    void EscribirDiseno(const std::string& fichero) {
        // After the leading 0, each line gives a name, a label, the first and last column
        // (1-based, inclusive) and a trailing 0: COD 1-6, MOS 7-8, PLU 9-12, PRC 13-18, TXT 19-38,
        // matching the lines of EscribirArticulos.
        platform::TextFileWriter diseno(carpeta_ / "jwr" / "etc" / (fichero + ".fia"),
                                        platform::TextFileWriter::Mode::Create);
        for (const char* linea : {"0", "\"COD\",\"Código\",1,6,0", "\"MOS\",\"Mostrador\",7,8,0",
                                  "\"PLU\",\"PLU\",9,12,0", "\"PRC\",\"Precio\",13,18,0",
                                  "\"TXT\",\"Descripción\",19,38,0"})
            diseno.WriteLine(linea);
        diseno.Close();
    }

    void EscribirArticulos() {
        const std::vector<std::string> textos{"Manzana Golden", "Pera Conferencia",
                                              "Queso curado",   "Jamón serrano",
                                              "Naranja zumo",   "Plátano Canarias"};
        platform::TextFileWriter fichero(carpeta_ / "ficheros" / "articulo.bal",
                                         platform::TextFileWriter::Mode::Create);
        for (int i = 1; i <= LineasFichero; ++i) {
            char cabeza[32];
            // 18 fixed characters, then a text. For i = 1 this is 000101 01 0001 000105, i.e.
            // "000101010001000105", followed by textos[1], "Pera Conferencia"; for i = 60 it is
            // 000160 01 0060 000695 with textos[0]. The 32-byte buffer holds the 18 characters and
            // the terminator.
            std::snprintf(cabeza, sizeof cabeza, "%06d01%04d%06d", 100 + i, i, 95 + 10 * i);
            fichero.WriteLine(cabeza + textos[static_cast<std::size_t>(i) % textos.size()]);
        }
        fichero.Close();
    }

    fs::path carpeta_;
};

// The window as the control's interactive import shows it.
std::shared_ptr<frmimportar> Mostrada() {
    // Every state reaches its window through the control's Mostrar, the same path as the
    // interactive import.
    return frmimportar::Mostrar();
}

void Inactiva(screenshots::Camera& camera) {
    // The returned pointer lives until the end of the full expression, so the window is
    // photographed as it stands right after being shown.
    camera.Photo(Mostrada()->Formulario());
}

// A state drawn on a scenario of its own, with the window's texts in the
// host's language: English (1000, the default), Spanish (0), Portuguese (2000).
std::function<void(screenshots::Camera&)> EnIdioma(std::int16_t idioma,
                                                   void (*estado)(screenshots::Camera&)) {
    // The scenario is built before the language is set and destroyed after the state returns, so
    // the state's window pointer is released before Descargar runs.
    return [idioma, estado](screenshots::Camera& camera) {
        Escenario escenario;
        engine::FijarIdioma(idioma);
        estado(camera);
    };
}

// The picture is taken from the list's change while the driver runs.
class FotoDurante final : public ui::FormObserver {
  public:
    // Observes only between its construction and destruction, and must not outlive ventana, whose
    // form it unregisters from.
    FotoDurante(screenshots::Camera& camera, frmimportar& ventana)
        : camera_(camera), ventana_(ventana) {
        ventana_.Formulario().AddObserver(this);
    }
    ~FotoDurante() override { ventana_.Formulario().RemoveObserver(this); }
    FotoDurante(const FotoDurante&) = delete;
    FotoDurante& operator=(const FotoDurante&) = delete;

    void ControlChanged(const std::string& nombre) override {
        // Only the first change of the list made while it holds exactly LineasFotoDurante entries
        // is photographed; other controls, other counts and later changes are ignored, keeping one
        // photo per state.
        if (!tomada_ && nombre == control::kLista &&
            ventana_.ListaCantidad() == LineasFotoDurante) {
            tomada_ = true;
            // The photo is taken inside the notification, before the click that started the import
            // has returned.
            camera_.Photo(ventana_.Formulario());
        }
    }
    void WindowChanged() override {}
    void FormDestroyed() override {}

  private:
    screenshots::Camera& camera_;
    frmimportar& ventana_;
    bool tomada_ = false;
};

void Durante(screenshots::Camera& camera) {
    const std::shared_ptr<frmimportar> ventana = Mostrada();
    // foto is declared after ventana, so it is destroyed first and unregisters while the form
    // still exists.
    FotoDurante foto(camera, *ventana);
    // The photo comes from FotoDurante during this click.
    ventana->Formulario().Click(control::Command1(0));
}

void Despues(screenshots::Camera& camera) {
    const std::shared_ptr<frmimportar> ventana = Mostrada();
    ventana->Formulario().Click(control::Command1(0));
    // Taken after Click returns, as the window stands once the import has ended.
    camera.Photo(ventana->Formulario());
}

// Host language codes passed to engine::FijarIdioma.
constexpr std::int16_t Ingles = 1000;
constexpr std::int16_t Espanol = 0;
constexpr std::int16_t Portugues = 2000;

// Seven states: idle and done in each of the three languages, importing only in English.
const screenshots::Register frmimportarEstados("frmimportar",
                                               {
                                                   {"idle", EnIdioma(Ingles, Inactiva)},
                                                   {"importing", EnIdioma(Ingles, Durante)},
                                                   {"done", EnIdioma(Ingles, Despues)},
                                                   {"idle-es", EnIdioma(Espanol, Inactiva)},
                                                   {"done-es", EnIdioma(Espanol, Despues)},
                                                   {"idle-pt", EnIdioma(Portugues, Inactiva)},
                                                   {"done-pt", EnIdioma(Portugues, Despues)},
                                               });

}  // namespace
