#include "import_engine/s_edicion.h"

#include <chrono>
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

// One try of the operation, a lock held elsewhere waited out: done, or what
// its error asks for. A lock that outlasted the bound of the wait passes to
// the caller.
Intento Intentar(const std::function<void()>& operacion, LimiteEspera limite,
                 int& erroresCriticos) {
    try {
        EsperarBloqueo(operacion, limite);
        return Intento::Hecho;
    } catch (const dao::Error& e) {
        if (e.number() == dao::err::RowLocked) {
            throw;
        }
        return ClasificarError(e.number(), erroresCriticos);
    }
}

bool Vencido(std::chrono::steady_clock::time_point inicio, LimiteEspera limite) {
    return limite && std::chrono::steady_clock::now() - inicio >= *limite;
}

}  // namespace

void EsperarBloqueo(const std::function<void()>& escritura, LimiteEspera limite) {
    const auto inicio = std::chrono::steady_clock::now();
    for (;;) {
        try {
            escritura();
            return;
        } catch (const dao::Error& e) {
            if (e.number() != dao::err::RowLocked || Vencido(inicio, limite)) {
                throw;
            }
        }
        platform::SleepMs(EsperaReintentoMs);
    }
}

bool ReintentarOperacion(const std::function<void()>& operacion, LimiteEspera limite) {
    int erroresCriticos = 0;
    for (;;) {
        switch (Intentar(operacion, limite, erroresCriticos)) {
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
        db_.CommitTrans();
    } catch (...) {
        try {
            db_.Rollback();
        } catch (...) {  // the connection is lost: nothing of the line stays
        }
    }
}

void TransaccionDeLinea::Confirmar() {
    abierta_ = false;
    db_.CommitTrans();
}

}  // namespace engine
