#include "import_engine/s_edicion.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/engine/s_BaseHost.h"

namespace {

using pruebas_s::BaseHostPrueba;

constexpr const char* kLineaCritica = "-->Critical error while updating recordset";

int LineasCriticas(const std::vector<std::string>& log) {
    int n = 0;
    for (const std::string& linea : log) {
        n += linea.ends_with(kLineaCritica) ? 1 : 0;
    }
    return n;
}

class Edicion : public BaseHostPrueba {
  protected:
    void SetUp() override {
        BaseHostPrueba::SetUp();
        Agregar({{"articulo", "codigo,plu,des_plu1", {std::int32_t{1}, std::int32_t{10}, "UNO"}},
                 {"articulo", "codigo,plu,des_plu1", {std::int32_t{2}, std::int32_t{20}, "DOS"}}});
    }
};

// Each try of the operation fails with the next number of the list (0 means
// it succeeds); past the end of the list it keeps failing with the last one.
TEST_F(Edicion, RetryRuleByErrorNumber) {
    struct Caso {
        const char* nombre;
        std::vector<int> errores;
        bool resultado;
        int intentos;
        int lineasLog;
    };
    const int n = engine::IntentosErrorCritico;
    const Caso casos[] = {
        {"done at once", {0}, true, 1, 0},
        {"data changed gives up at once", {3197}, false, 1, 0},
        {"locked rows are waited out", {3260, 3260, 3260, 0}, true, 4, 0},
        {"locked, then changed", {3260, 3197}, false, 2, 0},
        {"another error, then done", {3021, 3021, 0}, true, 3, 2},
        {"another error up to the bound", {3021}, false, n, n},
        {"locks do not count towards the bound", {3021, 3260, 3260, 3021}, false, n + 2, n},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const auto log = rutaBase().parent_path() / "logsarnow.txt";
        std::filesystem::remove(log);
        int intentos = 0;
        const bool hecho = engine::ReintentarOperacion([&] {
            const int numero =
                caso.errores[std::min<std::size_t>(intentos, caso.errores.size() - 1)];
            ++intentos;
            if (numero != 0) {
                throw dao::Error(numero, "prueba");
            }
        });
        EXPECT_EQ(hecho, caso.resultado);
        EXPECT_EQ(intentos, caso.intentos);
        EXPECT_EQ(LineasCriticas(LineasLog()), caso.lineasLog);
        EXPECT_EQ(LineasLog().size(), static_cast<std::size_t>(caso.lineasLog));
    }
}

// With a bound, a lock let go within it is waited out as without one; one
// that outlasts it reaches the caller as its 3260, from the retry rule of the
// record edit too, without a log line.
TEST_F(Edicion, ABoundedWaitPassesOnALockThatOutlastsIt) {
    using std::chrono::milliseconds;
    int intentos = 0;
    const auto bloqueada = [&](int veces) {
        return [&intentos, veces] {
            if (++intentos <= veces) {
                throw dao::Error(dao::err::RowLocked, "prueba");
            }
        };
    };
    EXPECT_NO_THROW(engine::EsperarBloqueo(bloqueada(3), milliseconds{10'000}));
    EXPECT_EQ(intentos, 4);

    intentos = 0;
    try {
        engine::EsperarBloqueo(bloqueada(1'000'000), milliseconds{50});
        ADD_FAILURE() << "the lock was not passed on";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::RowLocked);
    }
    EXPECT_GT(intentos, 1);

    intentos = 0;
    EXPECT_THROW(engine::ReintentarOperacion(bloqueada(1'000'000), milliseconds{0}), dao::Error);
    EXPECT_EQ(intentos, 1);
    EXPECT_TRUE(engine::ReintentarOperacion(bloqueada(2), milliseconds{10'000}));
    EXPECT_TRUE(LineasLog().empty());
}

// The bound of the lock's wait runs from the call: other errors between the
// waits neither restart it nor stretch it (each try here meets the lock for
// a while, then another error).
TEST_F(Edicion, TheBoundOfTheWaitRunsFromTheCall) {
    using std::chrono::milliseconds;
    using Reloj = std::chrono::steady_clock;
    constexpr milliseconds kLimite{200};
    constexpr milliseconds kBloqueoPorIntento{120};
    auto desde = Reloj::now();
    int otrosErrores = 0;
    const auto operacion = [&] {
        if (Reloj::now() - desde < kBloqueoPorIntento) {
            throw dao::Error(dao::err::RowLocked, "prueba");
        }
        desde = Reloj::now();
        ++otrosErrores;
        throw dao::Error(dao::err::NoCurrentRecord, "prueba");
    };
    const auto inicio = Reloj::now();
    try {
        engine::ReintentarOperacion(operacion, kLimite);
        ADD_FAILURE() << "the lock was not passed on";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::RowLocked);
    }
    EXPECT_GE(Reloj::now() - inicio, kLimite);
    EXPECT_LT(otrosErrores, engine::IntentosErrorCritico);
}

TEST_F(Edicion, EditsOrDeletesTheCurrentRow) {
    dao::Database db = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from articulo order by codigo");
    ASSERT_TRUE(engine::ModificarRegistro(rs, engine::ModoEditar));
    rs.Fields("des_plu1") = dao::Value("EDITADO");
    rs.Update();
    rs.MoveNext();
    ASSERT_TRUE(engine::ModificarRegistro(rs, engine::ModoBorrar));
    rs.Close();
    EXPECT_EQ(Volcar("articulo", "codigo,des_plu1", "codigo"),
              std::vector<std::string>{"1|EDITADO"});
    EXPECT_TRUE(LineasLog().empty());
}

TEST_F(Edicion, UnknownModeIsRefused) {
    dao::Database db = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    EXPECT_THROW(engine::ModificarRegistro(rs, 2), std::invalid_argument);
}

TEST_F(Edicion, GivingUpLeavesTheRowOutOfEditSoTheFirstWriteFails) {
    dao::Database db = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from articulo where codigo=99");
    engine::EditarRegistro(rs);  // no current row: every try fails
    EXPECT_EQ(LineasCriticas(LineasLog()), engine::IntentosErrorCritico);
    EXPECT_THROW(rs.Fields("des_plu1") = dao::Value("X"), dao::Error);
}

// Processor time used by this process so far, in seconds.
double TiempoCpu() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    const auto segundos = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

// Another process takes the database's write lock, holds it for about a
// second and releases it. It writes 'L' once it holds the lock and 'R' just
// before it lets go, so a reader that finds 'R' knows the lock was held to the end.
pid_t RetenerBloqueo(const std::string& ruta, int aviso) {
    const pid_t hijo = ::fork();
    if (hijo != 0) {
        return hijo;
    }
    int codigo = 0;
    try {
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase(ruta);
        db.BeginTrans();
        db.Execute("update articulo set plu = 21 where codigo = 2");
        (void)!::write(aviso, "L", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        (void)!::write(aviso, "R", 1);
        db.CommitTrans();
    } catch (...) {
        codigo = 1;
    }
    ::_exit(codigo);
}

TEST_F(Edicion, RowLockedByAnotherProcessIsWaitedOut) {
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = RetenerBloqueo(rutaBase().string(), tubo[1]);
    ASSERT_GT(hijo, 0);
    char senal = 0;
    ASSERT_EQ(::read(tubo[0], &senal, 1), 1);
    ASSERT_EQ(senal, 'L');

    dao::Database db = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from articulo where codigo=1");
    const double cpuAntes = TiempoCpu();
    engine::EditarRegistro(rs);
    EXPECT_LT(TiempoCpu() - cpuAntes, 0.5) << "the wait kept the processor busy";

    pollfd aviso{tubo[0], POLLIN, 0};
    ASSERT_EQ(::poll(&aviso, 1, 0), 1) << "returned while the lock was still held";
    ASSERT_EQ(::read(tubo[0], &senal, 1), 1);
    EXPECT_EQ(senal, 'R');
    rs.Fields("des_plu1") = dao::Value("TRAS ESPERA");
    rs.Update();
    int estado = -1;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    ::close(tubo[0]);
    ::close(tubo[1]);
    EXPECT_EQ(Volcar("articulo", "codigo,plu,des_plu1", "codigo"),
              (std::vector<std::string>{"1|10|TRAS ESPERA", "2|21|DOS"}));
    EXPECT_TRUE(LineasLog().empty());
}

// A line's writes show to others only at its commit; a line left by an error
// leaves nothing of what it wrote before the error.
TEST_F(Edicion, ALineCommitsOnceAndLeavesNothingWhenLeftByAnError) {
    dao::Database db = Abrir();
    dao::Database otro = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from articulo order by codigo");
    const auto descripciones = [&] { return Volcar("articulo", "codigo,des_plu1", "codigo"); };
    {
        engine::TransaccionDeLinea linea(db);
        engine::EditarRegistro(rs);
        rs.Fields("des_plu1") = dao::Value("NUEVO");
        rs.Update();
        EXPECT_EQ(otro.OpenRecordset("select des_plu1 from articulo where codigo=1").Get(0),
                  dao::Value("UNO"));
        linea.Confirmar();
    }
    EXPECT_EQ(descripciones(), (std::vector<std::string>{"1|NUEVO", "2|DOS"}));

    EXPECT_THROW(
        {
            engine::TransaccionDeLinea linea(db);
            rs.MoveNext();
            engine::EditarRegistro(rs);
            rs.Fields("des_plu1") = dao::Value("ANTES DEL ERROR");
            rs.Update();
            throw std::runtime_error("fallo a media línea");
        },
        std::runtime_error);
    EXPECT_EQ(descripciones(), (std::vector<std::string>{"1|NUEVO", "2|DOS"}));
    otro.Execute("update articulo set plu=plu");  // the write lock was let go
}

}  // namespace
