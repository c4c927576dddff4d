#include "import_engine/VarPublics.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace engine {

namespace {

constexpr std::int16_t IdiomaEspanol = 0;
constexpr std::int16_t IdiomaIngles = 1000;
constexpr std::int16_t IdiomaPortugues = 2000;
constexpr std::int16_t IdiomaMaximo = IdiomaPortugues;
constexpr double FactorEuroInicial = 166.386;

enum class Requiere { Alguno, Todos };     // of the probe's files
enum class Falta { Desactiva, NoCambia };  // what a failed probe does to the flag

// One side-file probe: the flag, the files it looks at in the application
// folder (an empty name is no file), how they combine and what a failed probe
// does.
struct Sonda {
    bool VarPublics::*flag;
    std::array<std::string_view, 2> ficheros;
    Requiere requiere;
    Falta falta;
};

constexpr std::array<Sonda, 9> Sondas{{
    {&VarPublics::ModoTavole, {"\\TAVOLE.TAV"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::NoText, {"\\NOTEXT.TXT"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::TaraEnGramos, {"\\kfr.txt"}, Requiere::Alguno, Falta::NoCambia},
    {&VarPublics::TaraAnulada, {"\\kfrnot.txt"}, Requiere::Alguno, Falta::NoCambia},
    {&VarPublics::ModoTest, {"\\test.tst"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::AsigFam, {"\\pelmari.cfg", "\\asigfam.cfg"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::FamPlu, {"\\famplu.pos"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::ModoRundiel, {"\\rundiel.imp"}, Requiere::Alguno, Falta::Desactiva},
    {&VarPublics::ModificaBal,
     {"\\etc\\modifica.bal.fia", "\\etc\\articulo.bal.fia"},
     Requiere::Todos,
     Falta::Desactiva},
}};

bool Probar(const Sonda& sonda, const std::filesystem::path& carpeta) {
    const auto existe = [&carpeta](std::string_view fichero) {
        return !fichero.empty() && platform::FileExists(platform::SubPath(carpeta, fichero));
    };
    const auto primero = sonda.ficheros.begin();
    const auto fin = sonda.ficheros[1].empty() ? primero + 1 : sonda.ficheros.end();
    return sonda.requiere == Requiere::Todos ? std::all_of(primero, fin, existe)
                                             : std::any_of(primero, fin, existe);
}

void AplicarValoresIniciales(VarPublics& e) {
    e.SubFijas = false;
    e.FamFijas = false;
    e.MuestraMensajes = true;
    e.NumeroDecimales = 0;
    e.Euros = false;
    e.Idioma = IdiomaIngles;
    e.FactorEuro = FactorEuroInicial;
    e.EstadoImportacion = EstadoEnCurso;
    e.RechazarPrecioCero = false;
    e.MostrarFormulario = true;
}

// The language of the windows' own texts (the buttons of a box) for each
// language base the control's texts are read with.
constexpr std::array<std::pair<std::int16_t, ui::Language>, 3> LenguasPorIdioma{{
    {IdiomaEspanol, ui::Language::Spanish},
    {IdiomaIngles, ui::Language::English},
    {IdiomaPortugues, ui::Language::Portuguese},
}};

void SeguirEnVentanas(std::int16_t idioma) {
    ui::SetWindowLanguage(LenguaDeVentanas(idioma));
}

}  // namespace

// Any base but the three reads no block of the string table whole, and keeps
// the toolkit's own English.
ui::Language LenguaDeVentanas(std::int16_t idioma) {
    const auto hallada = std::find_if(LenguasPorIdioma.begin(), LenguasPorIdioma.end(),
                                      [idioma](const auto& par) { return par.first == idioma; });
    return hallada != LenguasPorIdioma.end() ? hallada->second : ui::Language::English;
}

VarPublics::VarPublics() : Reloj(&platform::SystemClock()) {}

VarPublics& Estado() {
    thread_local VarPublics estado;
    return estado;
}

void FijarIdioma(VarPublics& estado, std::int16_t lengua) {
    estado.Idioma = lengua > IdiomaMaximo ? IdiomaIngles : lengua;
}

void FijarIdioma(std::int16_t lengua) {
    FijarIdioma(Estado(), lengua);
    SeguirEnVentanas(Estado().Idioma);
}

void ProbarFicherosLaterales(VarPublics& estado, const std::filesystem::path& carpetaAplicacion) {
    for (const Sonda& sonda : Sondas) {
        const bool existe = Probar(sonda, carpetaAplicacion);
        if (existe || sonda.falta == Falta::Desactiva) {
            estado.*sonda.flag = existe;
        }
    }
}

void InicializarEstadoControl(VarPublics& estado, const std::filesystem::path& carpetaAplicacion) {
    AplicarValoresIniciales(estado);
    ProbarFicherosLaterales(estado, carpetaAplicacion);
    estado.activarX7COD = 0;
}

void InicializarEstadoControl() {
    InicializarEstadoControl(Estado(), platform::ApplicationFolder());
    SeguirEnVentanas(Estado().Idioma);
}

}  // namespace engine
