#include "import_engine/s_edicion.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "import_engine/fio.h"
#include "platform/Sleep.h"

namespace engine {

namespace {

// Result of one try: done, give up, or try again.
enum class Intento { Hecho, Abandonar, Reintentar };

// An error other than the lock, which EsperarBloqueo has waited out.
Intento ClasificarError(int numero, int& erroresCriticos) {
    if (numero == dao::err::DataChanged) {
        return Intento::Abandonar;
    }
    EscribirLog("Critical error while updating recordset");
    ++erroresCriticos;
    return erroresCriticos >= IntentosErrorCritico ? Intento::Abandonar : Intento::Reintentar;
}

using Reloj = std::chrono::steady_clock;

// The moment a bounded wait for the lock ends; none without a bound.
using Plazo = std::optional<Reloj::time_point>;

Plazo PlazoDesdeAhora(LimiteEspera limite) {
    return limite ? Plazo(Reloj::now() + *limite) : std::nullopt;
}

bool Vencido(const Plazo& plazo) {
    return plazo && Reloj::now() >= *plazo;
}

// Runs the write, trying again every 10 ms while another user or program
// holds the lock, until the write is done or `plazo` has passed.
void EsperarBloqueoHasta(const std::function<void()>& escritura, const Plazo& plazo) {
    for (;;) {
        try {
            escritura();
            return;
        } catch (const dao::Error& e) {
            if (e.number() != dao::err::RowLocked || Vencido(plazo)) {
                throw;
            }
        }
        platform::SleepMs(EsperaReintentoMs);
    }
}

// One try of the operation, a lock held elsewhere waited out until `plazo`:
// done, or what its error asks for. A lock that outlasted it passes to the
// caller.
Intento Intentar(const std::function<void()>& operacion, const Plazo& plazo, int& erroresCriticos) {
    try {
        EsperarBloqueoHasta(operacion, plazo);
        return Intento::Hecho;
    } catch (const dao::Error& e) {
        if (e.number() == dao::err::RowLocked) {
            throw;
        }
        return ClasificarError(e.number(), erroresCriticos);
    }
}

}  // namespace

bool EsErrorDeBloqueo(const std::exception& error) {
    const auto* dao = dynamic_cast<const dao::Error*>(&error);
    return dao != nullptr && dao->number() == dao::err::RowLocked;
}

void EsperarBloqueo(const std::function<void()>& escritura, LimiteEspera limite) {
    EsperarBloqueoHasta(escritura, PlazoDesdeAhora(limite));
}

bool ReintentarOperacion(const std::function<void()>& operacion, LimiteEspera limite) {
    const Plazo plazo = PlazoDesdeAhora(limite);
    int erroresCriticos = 0;
    for (;;) {
        switch (Intentar(operacion, plazo, erroresCriticos)) {
            case Intento::Hecho:
                return true;
            case Intento::Abandonar:
                return false;
            case Intento::Reintentar:
                platform::SleepMs(EsperaReintentoMs);
                break;
        }
    }
}

bool ModificarRegistro(dao::Recordset& rs, std::int32_t modo) {
    switch (modo) {
        case ModoEditar:
            return ReintentarOperacion([&rs] { rs.Edit(); });
        case ModoBorrar:
            return ReintentarOperacion([&rs] { rs.Delete(); });
        default:
            throw std::invalid_argument("ModificarRegistro: unknown mode " + std::to_string(modo));
    }
}

void EditarRegistro(dao::Recordset& rs, LimiteEspera limite) {
    ReintentarOperacion([&rs] { rs.Edit(); }, limite);
}

void AnadirRegistro(dao::Recordset& rs, LimiteEspera limite) {
    EsperarBloqueo([&rs] { rs.AddNew(); }, limite);
}

void BorrarRegistro(dao::Recordset& rs) {
    EsperarBloqueo([&rs] { rs.Delete(); });
}

void EditarDirectamente(dao::Recordset& rs, LimiteEspera limite) {
    EsperarBloqueo([&rs] { rs.Edit(); }, limite);
}

TransaccionDeLinea::TransaccionDeLinea(dao::Database& db) : db_(db) {
    EsperarBloqueo([&] { db_.BeginTrans(); });
}

TransaccionDeLinea::~TransaccionDeLinea() {
    if (!abierta_) {
        return;
    }
    try {
        db_.Rollback();
    } catch (...) {  // the connection is lost: nothing of the line stays either
    }
}

void TransaccionDeLinea::Confirmar() {
    abierta_ = false;
    db_.CommitTrans();
}

}  // namespace engine
