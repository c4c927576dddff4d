#include "import_engine/s_caches.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/VarPublics.h"
#include "platform/Conversion.h"

namespace engine {

namespace {

// Hash index over the cache arrays of this thread's import state. The loaders
// reset it; entries appended to the arrays afterwards (by AgregarCodigo or
// directly) are indexed on the next look-up, and arrays that shrank or belong
// to another state object are indexed afresh.
struct IndiceCaches {
    const VarPublics* estado = nullptr;
    std::unordered_map<std::int16_t, std::int16_t> secciones;  // first-loaded entry wins
    std::size_t seccionesIndexadas = 0;
    std::unordered_set<std::int32_t> codigos;
    std::size_t codigosIndexados = 0;
};

thread_local IndiceCaches indice;

std::size_t EntradasValidas(std::int64_t cuenta, std::size_t tamano) {
    return cuenta <= 0 ? 0 : std::min(static_cast<std::size_t>(cuenta), tamano);
}

void AlinearConEstado(const VarPublics& st) {
    if (indice.estado != &st) {
        indice = IndiceCaches{};
        indice.estado = &st;
    }
}

const std::unordered_map<std::int16_t, std::int16_t>& IndiceSecciones(const VarPublics& st) {
    AlinearConEstado(st);
    const std::size_t validas = EntradasValidas(
        st.NumSecciones, std::min(st.SeccionesIdent.size(), st.SeccionesMaquina.size()));
    if (validas < indice.seccionesIndexadas) {
        indice.secciones.clear();
        indice.seccionesIndexadas = 0;
    }
    for (std::size_t i = indice.seccionesIndexadas; i < validas; ++i) {
        indice.secciones.try_emplace(st.SeccionesIdent[i], st.SeccionesMaquina[i]);
    }
    indice.seccionesIndexadas = validas;
    return indice.secciones;
}

const std::unordered_set<std::int32_t>& IndiceCodigos(const VarPublics& st) {
    AlinearConEstado(st);
    const std::size_t validos = EntradasValidas(st.NumCodigos, st.CodigosArticulo.size());
    if (validos < indice.codigosIndexados) {
        indice.codigos.clear();
        indice.codigosIndexados = 0;
    }
    if (indice.codigosIndexados == 0) {
        indice.codigos.reserve(validos);
    }
    for (std::size_t i = indice.codigosIndexados; i < validos; ++i) {
        indice.codigos.insert(st.CodigosArticulo[i]);
    }
    indice.codigosIndexados = validos;
    return indice.codigos;
}

void VaciarSecciones(VarPublics& st) {
    AlinearConEstado(st);
    indice.secciones.clear();
    indice.seccionesIndexadas = 0;
    st.NumSecciones = 0;
    st.SeccionesIdent.clear();
    st.SeccionesMaquina.clear();
}

void VaciarCodigos(VarPublics& st) {
    AlinearConEstado(st);
    indice.codigos.clear();
    indice.codigosIndexados = 0;
    st.NumCodigos = 0;
    st.CodigosArticulo.clear();
}

// Runs a loader. The cache is emptied first; a loader that fails leaves it
// empty with CachesCargadas false, so that no partly read cache is used.
template <typename Lector, typename Vaciar>
void Cargar(Lector leer, Vaciar vaciar) {
    VarPublics& st = Estado();
    vaciar(st);
    try {
        leer(st);
    } catch (...) {
        vaciar(st);
        st.CachesCargadas = false;
        throw;
    }
    st.CachesCargadas = true;
}

// Each row read adds one entry; the count is a 16-bit number.
std::int16_t CuentaSecciones(std::size_t filas) {
    return platform::RoundInt(static_cast<double>(filas));
}

// The loaders walk their select once, forward only: a dynaset would read
// every row again by its key, which for the item codes of a large shop costs
// more than the rest of a short import.
void LeerSecciones(VarPublics& st) {
    std::vector<std::int16_t> ident;
    std::vector<std::int16_t> maquina;
    dao::Database db = st.Motor().OpenDatabase(st.PathBase);
    dao::ForwardOnlyRecordset rs =
        db.OpenForwardOnly("select codi_ident, secc_maqui from seccion where borrado=false");
    while (!rs.IsEOF()) {
        ident.push_back(rs.Get(0).asInt16());
        maquina.push_back(rs.Get(1).asInt16());
        rs.MoveNext();
    }
    rs.Close();
    db.Close();
    st.NumSecciones = CuentaSecciones(ident.size());
    st.SeccionesIdent = std::move(ident);
    st.SeccionesMaquina = std::move(maquina);
}

void LeerCodigos(VarPublics& st) {
    std::vector<std::int32_t> codigos;
    dao::Database db = st.Motor().OpenDatabase(st.PathBase);
    dao::ForwardOnlyRecordset rs =
        db.OpenForwardOnly("select codigo from articulo where borrado=false");
    while (!rs.IsEOF()) {
        codigos.push_back(rs.Get(0).asInt32());
        rs.MoveNext();
    }
    rs.Close();
    db.Close();
    st.NumCodigos = static_cast<std::int32_t>(codigos.size());
    st.CodigosArticulo = std::move(codigos);
}

}  // namespace

void CargarSecciones() {
    Cargar(LeerSecciones, VaciarSecciones);
}

void CargarCodigos() {
    Cargar(LeerCodigos, VaciarCodigos);
}

std::int16_t BuscarSeccionMaquina(std::int32_t seccion) {
    if (seccion < INT16_MIN || seccion > INT16_MAX) {
        return -1;
    }
    const auto& secciones = IndiceSecciones(Estado());
    const auto hallada = secciones.find(static_cast<std::int16_t>(seccion));
    return hallada == secciones.end() ? std::int16_t{-1} : hallada->second;
}

std::int32_t ExisteCodigo(std::int32_t codigo) {
    return IndiceCodigos(Estado()).contains(codigo) ? codigo : -1;
}

void AgregarCodigo(std::int32_t codigo) {
    VarPublics& st = Estado();
    st.NumCodigos = st.NumCodigos + 1;
    st.CodigosArticulo.resize(static_cast<std::size_t>(st.NumCodigos));
    st.CodigosArticulo[static_cast<std::size_t>(st.NumCodigos) - 1] = codigo;
}

void LimpiarCaches() {
    VarPublics& st = Estado();
    VaciarSecciones(st);
    VaciarCodigos(st);
    st.CachesCargadas = false;
}

std::int32_t BuscarCodigoPorPlu(std::int16_t seccion, std::int16_t plu) {
    VarPublics& st = Estado();
    dao::Database db = st.Motor().OpenDatabase(st.PathBase);
    dao::Recordset rs = db.OpenRecordset(
        "select * from articulo where borrado=false and plu=" + std::to_string(plu) +
        " and codi_ident=" + std::to_string(seccion));
    const std::int32_t codigo = rs.IsEOF() ? 0 : rs.Get("codigo").asInt32();
    rs.Close();
    db.Close();
    return codigo;
}

}  // namespace engine
