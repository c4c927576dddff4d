#include "import_control/frmconfigurator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "import_engine/VarPublics.h"
#include "platform/CodePage.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "resources/Textos.h"
#include "ui/Dialogs.h"
#include "ui/WindowLanguage.h"

namespace control {
namespace {

using namespace configurador;
using ui::ControlKind;

struct ControlDiseno {
    const char* nombre;
    ControlKind tipo;
    const char* texto;
    const char* pista;
};

// The controls of the window in their design order, with their design texts.
constexpr ControlDiseno kControles[] = {
    {kLabel1, ControlKind::Label, "Nombre del fichero  :", ""},
    {kTxtFichero, ControlKind::TextBox, "", ""},
    {kCmdEditar, ControlKind::Button, "Editar", ""},
    {kLabel6, ControlKind::Label, "Elija el fichero de importación y pulse \"Editar\"", ""},
    {kChkBalenv, ControlKind::CheckBox, "Enviar los artículos de este fichero a Ambos Sistemas",
     ""},
    {kLabel2, ControlKind::Label, "Tipo de Campo", ""},
    {kCmbTipo, ControlKind::ComboBox, "", ""},
    {kTxtDescripcion, ControlKind::TextBox, "",
     "Inserte aquí una descripción del contenido del campo"},
    {kLabel4, ControlKind::Label, "Inicio", ""},
    {kTxtInicio, ControlKind::TextBox, "", "Posición inicial, contando desde 1"},
    {kLabel3, ControlKind::Label, "Fin", ""},
    {kTxtFin, ControlKind::TextBox, "", "Posición final, contando desde 1 "},
    {kCmdNuevo, ControlKind::Button, "Añadir", ""},
    {kCmdBorrar, ControlKind::Button, "Borrar Campo", ""},
    {kLista, ControlKind::ListView, "", ""},
    {kCmdAceptar, ControlKind::Button, "&Aceptar", ""},
    {kCmdCancelar, ControlKind::Button, "&Cancelar", ""},
    {kImage1, ControlKind::Picture, "", ""},
};

constexpr const char* kTituloDiseno = "Ficheros de Configuración";
constexpr int kIdTitulo = 258;

// Captions replaced at load by the text of each base id in the window's
// language (TextoEnIdioma: the English block for a base that names none).
constexpr std::pair<const char*, int> kTextosPorId[] = {
    {kLabel1, 552},   {kCmdEditar, 774}, {kChkBalenv, 566},  {kLabel4, 780},      {kLabel3, 781},
    {kCmdNuevo, 550}, {kCmdBorrar, 38},  {kCmdAceptar, 287}, {kCmdCancelar, 288},
};

// The list's columns: field, description, start, end.
constexpr int kIdsColumnas[] = {916, 48, 780, 781};

// The controls that loading disables and opening a layout enables.
constexpr const char* kControlesEdicion[] = {
    kLista,    kCmdAceptar, kTxtInicio,      kTxtFin,    kCmbTipo,
    kCmdNuevo, kCmdBorrar,  kTxtDescripcion, kChkBalenv,
};

constexpr const char* kAyudaEdicion =
    "Edite el contenido del fichero, y pulse 'Aceptar' para guardar";

// One catalogue entry's description. Without an id it is `fijo` in every
// language; with an id and `fijo` it is `fijo` for Spanish and the id's text
// otherwise; with an id alone it is the id's text, then `union_`, then the
// text of `id2` when there is one.
struct TipoDiseno {
    const char* codigo;
    const char* fijo;
    int id;
    const char* union_;
    int id2;
};

constexpr TipoDiseno kCatalogo[] = {
    {"COD", nullptr, 89, "", 0},
    {"PLU", "Plu", 0, "", 0},
    {"MOS", nullptr, 302, "", 0},
    {"SUB", nullptr, 10, "", 0},
    {"FAM", nullptr, 67, "", 0},
    {"PRC", nullptr, 71, "", 0},
    {"WGH", nullptr, 79, "/", 80},
    {"CAD", nullptr, 72, "", 0},
    {"PRE", nullptr, 73, "", 0},
    {"TAR", nullptr, 74, "", 0},
    {"ETQ", nullptr, 623, "", 0},
    {"CBA", nullptr, 23, "", 0},
    {"TLT", "Tipo de letra", 893, "", 0},
    {"TXT", nullptr, 539, "", 0},
    {"TYP", "Tipo de descriptivo", 0, "", 0},
    {"GPC", nullptr, 638, "", 0},
    {"TRM1", nullptr, 651, " 1", 0},
    {"PRC1", nullptr, 650, " 1", 0},
    {"TRM2", nullptr, 651, " 2", 0},
    {"PRC2", nullptr, 650, " 2", 0},
    {"IVA", nullptr, 553, "", 0},
    {"TEC", nullptr, 325, "", 0},
    {"JTEC", "Juego de Tecla en la sección", 223, "", 0},
    {"NPR", "Nº de Paquete Preseleccionado", 0, "", 0},
    {"MER", "Merma en tanto por ciento", 0, "", 0},
    {"PRC100", "Flag Precio por 100 gramos (Pradolux)", 0, "", 0},
    {"BAJA", "Distinto de 0 Indica si baja de artículo", 0, "", 0},
    {"IMAGE", "Path + fichero Imagen", 0, "", 0},
    {"TARIF.", "TARIFAS 1 a 10", 0, "", 0},
    {"ONKEY", "Activar o no tecla en Balanza Vesk", 0, "", 0},
};

// The codes whose extra number is asked for, with the input box's prompt
// and title in Spanish and in the other languages, and the accepted range.
struct PreguntaExtra {
    const char* codigo;
    const char* preguntaEspanol;
    const char* tituloEspanol;
    const char* pregunta;
    const char* titulo;
    int minimo;
    int maximo;
};

constexpr PreguntaExtra kPreguntasExtra[] = {
    {"TXT", "¿Qué línea de descriptivo (0-40) ?", "Descriptivo", "¿TXT (0-40) ?", "Sarnow Basic", 0,
     40},
    {"TLT", "¿Qué TLT corresponde (0-10) ?", "Tipo de Letra", "¿TLT (0-10) ?", "SarnowBasic", 0,
     10},
    {"TARIF.", "¿Qué Tarifa corresponde (1-10) ?", "Tarifa", "¿TARIFA (1-10) ?", "SarnowBasic", 1,
     10},
};

// The codes shown with their extra number in the list: TXT(3).
constexpr std::string_view kCodigosConExtra[] = {"TLT", "TXT", "TARIF."};

constexpr int kIdNoSePuedeInsertar = 795;
constexpr int kIdErrorDeFormato = 392;

// A built-in text in each language of the window (engine::LenguaDeVentanas
// of Idioma: Spanish for 0, Portuguese for 2000, English for any other).
// "{1}", "{2}" mark where the values of a message go.
struct Literal {
    const char* espanol;
    const char* ingles;
    const char* portugues;
};

// Spanish in every slot on purpose: the editor shows this one message in
// Spanish whatever the window's language. It is no missing translation.
constexpr Literal kNoNumericos = {"Inicio y Fin deben ser numéricos",
                                  "Inicio y Fin deben ser numéricos",
                                  "Inicio y Fin deben ser numéricos"};
constexpr Literal kValorNoValido = {"Valor no válido", "Error.", "Error."};
constexpr Literal kSinNombre = {"Escriba el nombre del fichero de configuración",
                                "Type the name of the layout file",
                                "Escreva o nome do ficheiro de configuração"};
constexpr Literal kFueraDeCodigo = {
    "La descripción contiene caracteres que el fichero de configuración no puede guardar "
    "(Windows-1252): {1}",
    "The description holds characters that the layout file cannot hold (Windows-1252): {1}",
    "A descrição contém caracteres que o ficheiro de configuração não pode guardar "
    "(Windows-1252): {1}"};
constexpr Literal kComillas = {"La descripción no puede contener comillas dobles (\")",
                               "The description cannot hold a double quote (\")",
                               "A descrição não pode conter aspas (\")"};
constexpr Literal kIlegible = {
    "No se puede leer el fichero de configuración {1} ({2}). Se edita como un fichero nuevo y "
    "vacío. Si lo cambia y lo acepta, el fichero actual se conserva como copia a su lado.",
    "The layout file cannot be read: {1} ({2}). It is edited as a new, empty layout. If you "
    "change and accept it, the current file is kept beside it as a copy.",
    "Não é possível ler o ficheiro de configuração {1} ({2}). É editado como um ficheiro novo e "
    "vazio. Se o alterar e aceitar, o ficheiro atual é conservado ao seu lado como cópia."};
constexpr Literal kCopiaConservada = {
    "El fichero de configuración que no se podía leer se conserva como {1}",
    "The layout file that could not be read is kept as {1}",
    "O ficheiro de configuração que não se podia ler é conservado como {1}"};
constexpr Literal kSinCopia = {
    "No se puede conservar la copia {1} del fichero que no se podía leer ({2}). No se ha "
    "guardado nada.",
    "The copy {1} of the file that could not be read cannot be kept ({2}). Nothing was saved.",
    "Não é possível conservar a cópia {1} do ficheiro que não se podia ler ({2}). Nada foi "
    "guardado."};
constexpr Literal kNoGuardado = {"No se puede guardar el fichero de configuración {1} ({2})",
                                 "The layout file cannot be saved: {1} ({2})",
                                 "Não é possível guardar o ficheiro de configuração {1} ({2})"};

// A text of the window by the key it is looked up with.
template <typename Clave>
struct TextoDe {
    Clave clave;
    Literal texto;
};

// Why a file is no layout, as the window says it.
constexpr TextoDe<engine::FaltaFia> kMotivosFalta[] = {
    {engine::FaltaFia::SinIndicador,
     {"el fichero no contiene ningún valor", "the file holds no value",
      "o ficheiro não contém nenhum valor"}},
    {engine::FaltaFia::GrupoIncompleto,
     {"la línea {1} tiene {3} valores (la primera línea tiene uno, cada línea de campo cinco)",
      "line {1} holds {3} values (the first line holds one, each field line five)",
      "a linha {1} tem {3} valores (a primeira linha tem um, cada linha de campo cinco)"}},
    {engine::FaltaFia::NoNumerico,
     {"línea {1}, campo {2}: una posición o el número extra no es un número válido",
      "line {1}, field {2}: a position or the extra number is not a valid number",
      "linha {1}, campo {2}: uma posição ou o número extra não é um número válido"}},
};

// A failed file operation, by its error number, as the window says it.
constexpr TextoDe<int> kErroresFichero[] = {
    {platform::FileError::kFileNotFound,
     {"no se encuentra el fichero", "file not found", "ficheiro não encontrado"}},
    {platform::FileError::kDeviceIoError,
     {"error de entrada/salida del dispositivo", "device I/O error",
      "erro de entrada/saída do dispositivo"}},
    {platform::FileError::kInputPastEnd,
     {"lectura más allá del final del fichero", "input past end of file",
      "leitura para além do fim do ficheiro"}},
    {platform::FileError::kPermissionDenied,
     {"permiso denegado", "permission denied", "permissão negada"}},
    {platform::FileError::kPathFileAccessError,
     {"error de acceso a la ruta o al fichero", "path or file access error",
      "erro de acesso ao caminho ou ao ficheiro"}},
    {platform::FileError::kPathNotFound,
     {"no se encuentra la ruta", "path not found", "caminho não encontrado"}},
    {platform::FileError::kDiskFull,
     {"el disco está lleno", "the disk is full", "o disco está cheio"}},
};
constexpr Literal kOtroErrorFichero = {"error {1}", "error {1}", "erro {1}"};

std::int16_t Idioma() {
    return engine::Estado().Idioma;
}

std::string Texto(int id) {
    return resources::TextoEnIdioma(Idioma(), id);
}

std::string EnIdioma(const Literal& literal) {
    switch (engine::LenguaDeVentanas(Idioma())) {
        case ui::Language::Spanish:
            return literal.espanol;
        case ui::Language::Portuguese:
            return literal.portugues;
        case ui::Language::English:
            break;
    }
    return literal.ingles;
}

// The text with each "{1}", "{2}", ... replaced by that value, in one pass
// (a value that holds such a mark is not looked into).
std::string Rellenar(std::string_view plantilla, std::initializer_list<std::string> valores) {
    std::string texto;
    for (std::size_t i = 0; i < plantilla.size(); ++i) {
        if (plantilla[i] == '{' && i + 2 < plantilla.size() && plantilla[i + 2] == '}') {
            const auto indice = static_cast<std::size_t>(plantilla[i + 1] - '1');
            if (indice < valores.size()) {
                texto += *(valores.begin() + indice);
                i += 2;
                continue;
            }
        }
        texto += plantilla[i];
    }
    return texto;
}

std::string EnIdioma(const Literal& literal, std::initializer_list<std::string> valores) {
    return Rellenar(EnIdioma(literal), valores);
}

// The text of `clave` in the table, in the window's language with its
// values; nothing when the table has none for it.
template <typename Clave, std::size_t N>
std::optional<std::string> BuscarEnIdioma(const TextoDe<Clave> (&tabla)[N], Clave clave,
                                          std::initializer_list<std::string> valores = {}) {
    for (const TextoDe<Clave>& entrada : tabla) {
        if (entrada.clave == clave) {
            return EnIdioma(entrada.texto, valores);
        }
    }
    return std::nullopt;
}

// Why the layout that was read is none, in the window's language.
std::string MotivoEnIdioma(const engine::LecturaFia& lectura) {
    return BuscarEnIdioma(
               kMotivosFalta, lectura.falta,
               {std::to_string(lectura.linea), lectura.codigo, std::to_string(lectura.valores)})
        .value_or(Texto(kIdErrorDeFormato));
}

// What went wrong with a file, in the window's language.
std::string ErrorEnIdioma(const platform::FileError& error) {
    return BuscarEnIdioma(kErroresFichero, error.number())
        .value_or(EnIdioma(kOtroErrorFichero, {std::to_string(error.number())}));
}

// The characters of the text that Windows-1252, the layout file's code page,
// cannot hold, each once, in their order.
std::string FueraDeWindows1252(const std::string& texto) {
    std::string fuera;
    for (std::size_t pos = 0; pos < texto.size();) {
        const std::size_t inicio = pos;
        const char32_t punto = platform::NextCodePoint(texto, pos);
        if (punto == '?' || punto == platform::kInvalidCodePoint) {
            continue;
        }
        const std::string caracter = texto.substr(inicio, pos - inicio);
        if (platform::Utf8ToCp1252(caracter) == "?" && fuera.find(caracter) == std::string::npos) {
            fuera += fuera.empty() ? caracter : " " + caracter;
        }
    }
    return fuera;
}

std::string DescripcionTipo(const TipoDiseno& tipo) {
    if (tipo.id == 0) {
        return tipo.fijo;
    }
    if (tipo.fijo != nullptr && Idioma() == 0) {
        return tipo.fijo;
    }
    std::string descripcion = Texto(tipo.id) + tipo.union_;
    if (tipo.id2 != 0) {
        descripcion += Texto(tipo.id2);
    }
    return descripcion;
}

const PreguntaExtra* PreguntaDe(const std::string& codigo) {
    for (const PreguntaExtra& pregunta : kPreguntasExtra) {
        if (codigo == pregunta.codigo) {
            return &pregunta;
        }
    }
    return nullptr;
}

// A position box's value as a stored position: the decimal number rounded,
// halves to even; nothing when it is beyond the positions a layout holds.
std::optional<std::int32_t> Posicion(const std::string& texto) {
    try {
        return platform::RoundLng(platform::CDbl(texto));
    } catch (const platform::ConversionError&) {
        return std::nullopt;
    }
}

bool Dentro(std::int32_t posicion, const engine::CampoFia& campo) {
    return posicion >= campo.Inicio && posicion <= campo.Fin;
}

// The input box's answer as an extra number: empty (or cancelled) is 0, a
// decimal number is rounded, halves to even; nothing when it is neither.
std::optional<std::int16_t> NumeroExtra(const std::optional<std::string>& respuesta) {
    const std::string texto = respuesta ? platform::Trim(*respuesta) : std::string();
    if (texto.empty()) {
        return std::int16_t{0};
    }
    const std::optional<double> valor = platform::ParseNumber(texto);
    if (!valor || !(std::fabs(*valor) < 32767.0)) {
        return std::nullopt;
    }
    return platform::RoundInt(*valor);
}

// Sorts by start: for each position from the first, every later field with a
// smaller start is exchanged into it.
void OrdenarPorInicio(std::vector<engine::CampoFia>& campos) {
    for (std::size_t i = 0; i < campos.size(); ++i) {
        for (std::size_t j = i + 1; j < campos.size(); ++j) {
            if (campos[j].Inicio < campos[i].Inicio) {
                std::swap(campos[i], campos[j]);
            }
        }
    }
}

std::string CodigoEnLista(const engine::CampoFia& campo) {
    for (std::string_view codigo : kCodigosConExtra) {
        if (campo.Codigo == codigo) {
            return campo.Codigo + "(" + std::to_string(campo.Extra) + ")";
        }
    }
    return campo.Codigo;
}

}  // namespace

frmconfigurator::frmconfigurator()
    : ventana_(std::make_unique<ui::Form>(std::string(kDefinicionConfigurador))) {
    ventana_->SetCaption(kTituloDiseno);
    for (const ControlDiseno& control : kControles) {
        ventana_->AddControl(control.nombre, control.tipo, control.texto).hint = control.pista;
    }
    // No default button: Enter in a box never saves or closes the editor.
    ventana_->SetCancelButton(kCmdCancelar);
    Conectar();
}

void frmconfigurator::Conectar() {
    using ui::UserAction;
    const auto handler = [this](void (frmconfigurator::*metodo)()) {
        return [this, metodo] { (this->*metodo)(); };
    };
    ventana_->On(UserAction::Click, kCmdEditar, handler(&frmconfigurator::cmdeditar_Click));
    // Enter in the name box opens the layout named, as Editar does.
    ventana_->On(UserAction::Enter, kTxtFichero, handler(&frmconfigurator::cmdeditar_Click));
    ventana_->On(UserAction::Select, kCmbTipo, handler(&frmconfigurator::cmbtipo_Click));
    ventana_->On(UserAction::Click, kCmdNuevo, handler(&frmconfigurator::cmdnuevo_Click));
    ventana_->On(UserAction::Click, kCmdBorrar, handler(&frmconfigurator::cmdborrar_Click));
    ventana_->On(UserAction::ItemClick, kLista, handler(&frmconfigurator::Lista_ItemClick));
    ventana_->On(UserAction::Select, kLista, handler(&frmconfigurator::Lista_ItemClick));
    ventana_->On(UserAction::Click, kCmdAceptar, handler(&frmconfigurator::cmdaceptar_Click));
    ventana_->On(UserAction::Click, kCmdCancelar, handler(&frmconfigurator::cmdcancelar_Click));
}

void frmconfigurator::Form_Load() {
    camposFia_.clear();
    ventana_->SetCaption(Texto(kIdTitulo));
    for (const auto& [nombre, id] : kTextosPorId) {
        ventana_->SetText(nombre, Texto(id));
    }
    if (Idioma() != 0) {
        ventana_->SetText(kLabel2, "");
        ventana_->SetVisible(kLabel6, false);
    }
    std::vector<std::string> columnas;
    for (int id : kIdsColumnas) {
        columnas.push_back(Texto(id));
    }
    ventana_->SetColumns(kLista, std::move(columnas));

    CargarTiposCampo();
    std::vector<std::string> codigos;
    for (const TipoCampo& tipo : tiposCampo_) {
        codigos.push_back(tipo.Codigo);
    }
    ventana_->SetItems(kCmbTipo, std::move(codigos));

    HabilitarEdicion(false);
}

void frmconfigurator::CargarTiposCampo() {
    tiposCampo_.clear();
    for (const TipoDiseno& tipo : kCatalogo) {
        tiposCampo_.push_back({tipo.codigo, DescripcionTipo(tipo)});
    }
}

void frmconfigurator::HabilitarEdicion(bool habilitada) {
    for (const char* nombre : kControlesEdicion) {
        ventana_->SetEnabled(nombre, habilitada);
    }
}

void frmconfigurator::cmdeditar_Click() {
    if (platform::Trim(ventana_->Control(kTxtFichero).text).empty()) {
        Mensaje(EnIdioma(kSinNombre));
        return;
    }
    HabilitarEdicion(true);
    ventana_->SetEnabled(kTxtFichero, false);
    ventana_->SetEnabled(kCmdEditar, false);
    ventana_->SetText(kLabel6, kAyudaEdicion);
    camposFia_.clear();
    AbrirDisposicion(ventana_->Control(kTxtFichero).text);
    ReconstruirLista();
    if (!camposFia_.empty()) {
        const int ultima = NumCamposFia() - 1;
        ventana_->SetSelected(kLista, ultima);
        ventana_->SetTopIndex(kLista, ultima);
    }
}

// Reads the named layout into the list and the flag, every field line of it,
// those the editor would not let a person add included. A missing layout (or
// a name that names no file in the folder) leaves a new, empty one; a file
// that cannot be read as a layout is reported and leaves a new, empty one
// too, so that nothing is taken from it half-read, and the file is kept (see
// cmdaceptar_Click).
void frmconfigurator::AbrirDisposicion(const std::string& nombre) {
    ilegible_.reset();
    copia_.reset();
    if (nombre.find_first_of("\\/") != std::string::npos) {
        return;
    }
    const engine::VarPublics& estado = engine::Estado();
    const auto ruta = engine::LocalizarDisposicion(estado.PathJWR, nombre);
    if (!ruta) {
        return;
    }
    engine::LecturaFia lectura;
    std::string motivo;
    try {
        lectura = engine::LeerDisposicionParaEditar(*ruta);
    } catch (const platform::FileError& error) {
        lectura.resultado = engine::ResultadoFia::Erronea;
        motivo = ErrorEnIdioma(error);
    }
    if (lectura.resultado == engine::ResultadoFia::Erronea) {
        ilegible_ = *ruta;
        Mensaje(EnIdioma(kIlegible,
                         {ruta->string(), motivo.empty() ? MotivoEnIdioma(lectura) : motivo}));
        return;
    }
    if (lectura.disposicion.AmbosSistemas) {
        ventana_->SetChecked(kChkBalenv, true);
    }
    camposFia_ = std::move(lectura.disposicion.Campos);
}

void frmconfigurator::cmbtipo_Click() {
    const int elegido = ventana_->Control(kCmbTipo).selected;
    if (elegido >= 0 && elegido < static_cast<int>(tiposCampo_.size())) {
        ventana_->SetText(kTxtDescripcion,
                          tiposCampo_[static_cast<std::size_t>(elegido)].Descripcion);
    }
}

void frmconfigurator::cmdnuevo_Click() {
    const std::string codigo = ventana_->Control(kCmbTipo).text;
    if (codigo.empty()) {
        return;
    }
    const std::string& textoInicio = ventana_->Control(kTxtInicio).text;
    const std::string& textoFin = ventana_->Control(kTxtFin).text;
    if (!platform::IsNumeric(textoInicio) || !platform::IsNumeric(textoFin)) {
        Mensaje(EnIdioma(kNoNumericos));
        return;
    }
    // The checks look at the positions as they will be stored.
    const std::optional<std::int32_t> inicio = Posicion(textoInicio);
    const std::optional<std::int32_t> fin = Posicion(textoFin);
    if (!inicio || !fin) {
        Mensaje(Texto(kIdNoSePuedeInsertar));
        return;
    }
    if (*fin < *inicio) {
        Mensaje(Idioma() == 0 ? "El punto de inicio no puede ser mayor que el final"
                              : Texto(kIdNoSePuedeInsertar));
        return;
    }
    // A field before the first character cannot be cut from a line.
    if (*inicio < 1) {
        Mensaje(Texto(kIdNoSePuedeInsertar));
        return;
    }
    for (const engine::CampoFia& campo : camposFia_) {
        if (Dentro(*inicio, campo) || Dentro(*fin, campo)) {
            Mensaje(Texto(kIdNoSePuedeInsertar));
            return;
        }
    }
    const std::string descripcion = ventana_->Control(kTxtDescripcion).text;
    if (descripcion.find('"') != std::string::npos) {
        Mensaje(EnIdioma(kComillas));
        return;
    }
    if (const std::string fuera = FueraDeWindows1252(descripcion); !fuera.empty()) {
        Mensaje(EnIdioma(kFueraDeCodigo, {fuera}));
        return;
    }
    std::int16_t extra = 0;
    if (const PreguntaExtra* pregunta = PreguntaDe(codigo)) {
        const bool espanol = Idioma() == 0;
        const std::optional<std::int16_t> valor = NumeroExtra(ui::CurrentDialogs().InputBox(
            espanol ? pregunta->preguntaEspanol : pregunta->pregunta,
            espanol ? pregunta->tituloEspanol : pregunta->titulo, ""));
        if (!valor || *valor < pregunta->minimo || *valor > pregunta->maximo) {
            Mensaje(EnIdioma(kValorNoValido));
            return;
        }
        extra = *valor;
    }
    const engine::CampoFia nuevo{codigo, descripcion, *inicio, *fin, extra};
    camposFia_.push_back(nuevo);
    OrdenarPorInicio(camposFia_);
    const auto lugar = std::find(camposFia_.begin(), camposFia_.end(), nuevo);
    ReconstruirLista(static_cast<int>(lugar - camposFia_.begin()));
}

void frmconfigurator::cmdborrar_Click() {
    const int elegida = ventana_->Control(kLista).selected;
    if (elegida < 0 || elegida >= NumCamposFia()) {
        return;
    }
    camposFia_.erase(camposFia_.begin() + elegida);
    ReconstruirLista();
}

void frmconfigurator::Lista_ItemClick() {
    ventana_->SetEnabled(kCmdBorrar, true);
}

// A file that could not be read as a layout is left as it is while the
// window still shows the new, empty layout it opened as; once the user has
// changed that, the file is first kept as a copy beside it, then replaced.
void frmconfigurator::cmdaceptar_Click() {
    const std::string& nombre = ventana_->Control(kTxtFichero).text;
    const engine::DisposicionFia disposicion{ventana_->Control(kChkBalenv).checked, camposFia_};
    if (ilegible_ && disposicion == engine::DisposicionFia{}) {
        ventana_->Hide();
        return;
    }
    try {
        ConservarIlegible();
    } catch (const platform::FileError& error) {
        Mensaje(EnIdioma(kSinCopia, {error.path().string(), ErrorEnIdioma(error)}));
        return;
    }
    try {
        engine::GuardarDisposicion(engine::Estado().PathJWR, nombre, disposicion);
    } catch (const platform::FileError& error) {
        Mensaje(EnIdioma(kNoGuardado, {error.path().string(), ErrorEnIdioma(error)}));
        return;
    }
    if (copia_) {
        Mensaje(EnIdioma(kCopiaConservada, {copia_->string()}));
    }
    ventana_->Hide();
}

// Copies the file that could not be read beside it, once; nothing when it
// has gone meanwhile.
void frmconfigurator::ConservarIlegible() {
    if (ilegible_ && !copia_ && platform::FileExists(*ilegible_)) {
        copia_ = engine::ConservarCopia(*ilegible_);
    }
}

void frmconfigurator::cmdcancelar_Click() {
    ventana_->Hide();
}

// The list shows the fields of the layout, in order, from the row
// `primeraALaVista` on; no row is selected.
void frmconfigurator::ReconstruirLista(int primeraALaVista) {
    std::vector<std::vector<std::string>> filas;
    for (const engine::CampoFia& campo : camposFia_) {
        filas.push_back({CodigoEnLista(campo), campo.Descripcion, std::to_string(campo.Inicio),
                         std::to_string(campo.Fin)});
    }
    ventana_->SetRows(kLista, std::move(filas));
    ventana_->SetSelected(kLista, -1);
    ventana_->SetTopIndex(kLista, primeraALaVista);
}

void frmconfigurator::Mensaje(const std::string& texto) const {
    if (engine::Estado().MuestraMensajes) {
        ui::CurrentDialogs().MsgBox(texto, "", ui::Icon::None);
    }
}

void MostrarConfigurador() {
    engine::VarPublics& estado = engine::Estado();
    if (estado.frmconfigurator != nullptr) {
        return;
    }
    frmconfigurator editor;
    editor.Form_Load();
    struct Registro {
        ui::Form* ventana;
        explicit Registro(ui::Form& form) : ventana(&form) {
            engine::Estado().frmconfigurator = ventana;
        }
        ~Registro() {
            if (engine::Estado().frmconfigurator == ventana) {
                engine::Estado().frmconfigurator = nullptr;
            }
        }
        Registro(const Registro&) = delete;
        Registro& operator=(const Registro&) = delete;
    } registro(editor.Ventana());
    editor.Ventana().ShowModal();
}

void DescargarConfigurador() {
    if (ui::Form* ventana = engine::Estado().frmconfigurator) {
        ventana->Hide();
    }
}

}  // namespace control
