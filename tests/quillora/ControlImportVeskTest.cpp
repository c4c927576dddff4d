// The control's members as a host calls them through the vtable: the
// initialisation, the options shared by every control of a thread, the
// status getters and the version.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/VarPublics.h"
#include "tests/quillora/ControlPrueba.h"

namespace pruebas_quillora {
namespace {

using Control = ControlPrueba;

TEST_F(Control, CreationRunsTheInitialisation) {
    // PathBase is set before creation to show that creation keeps it, while activarX7COD and
    // Idioma are reset.
    estado.PathBase = "/datos/host.mdb";
    estado.activarX7COD = 3;
    estado.Idioma = 0;
    // Files in the application folder decide options at creation: with these three present,
    // AsigFam and TaraEnGramos come out true and ModificaBal stays false.
    Fichero("asigfam.cfg");
    Fichero("etc/modifica.bal.fia");
    Fichero("kfr.txt");
    const Referencia c = CrearControl();
    EXPECT_EQ(estado.EstadoImportacion, 4);
    EXPECT_TRUE(estado.MuestraMensajes);
    EXPECT_TRUE(estado.MostrarFormulario);
    EXPECT_EQ(estado.Idioma, 1000);
    EXPECT_DOUBLE_EQ(estado.FactorEuro, 166.386);
    EXPECT_EQ(estado.activarX7COD, 0);
    EXPECT_EQ(estado.PathBase, "/datos/host.mdb");
    EXPECT_TRUE(estado.AsigFam);
    EXPECT_FALSE(estado.ModificaBal);
    EXPECT_TRUE(estado.TaraEnGramos);
}

TEST_F(Control, EveryControlOfAThreadSharesTheOptions) {
    const Referencia primero = CrearControl();
    const quillora::Cadena ruta = Texto("/datos/host.mdb");
    // Options live in the thread's state and not in the control, so a value put through one
    // control is seen by the others.
    ASSERT_EQ(primero->lpVtbl->put_PathBase(primero.get(), ruta.get()), S_OK);
    VARIANT_BOOL no = VARIANT_FALSE;
    ASSERT_EQ(primero->lpVtbl->put_MuestraMensajes(primero.get(), &no), S_OK);
    EXPECT_FALSE(estado.MuestraMensajes);
    Fichero("kfr.txt");
    const Referencia segundo = CrearControl();
    // kfr.txt is removed before the third creation, yet TaraEnGramos stays true from the second
    // one.
    std::filesystem::remove(app / "kfr.txt");
    const Referencia tercero = CrearControl();
    EXPECT_EQ(estado.PathBase, "/datos/host.mdb");
    EXPECT_TRUE(estado.MuestraMensajes);  // reset by the later creations
    EXPECT_TRUE(estado.TaraEnGramos);     // never set back to False
}

TEST_F(Control, EachOptionPropertyStoresItsValue) {
    const Referencia c = CrearControl();
    auto* v = c->lpVtbl;
    VARIANT_BOOL si = VARIANT_TRUE;
    double factor = 1.0;
    SHORT lengua = 0;
    const quillora::Cadena texto = Texto("Señal");
    ASSERT_EQ(v->put_RechazarPrecioCero(c.get(), &si), S_OK);
    ASSERT_EQ(v->put_FactorEuro(c.get(), &factor), S_OK);
    ASSERT_EQ(v->put_NumeroDecimales(c.get(), 2), S_OK);
    ASSERT_EQ(v->put_Euros(c.get(), VARIANT_TRUE), S_OK);
    ASSERT_EQ(v->put_ActivarLog(c.get(), &si), S_OK);
    // -5, a nonzero value, reads back as true.
    ASSERT_EQ(v->put_No_modWGH(c.get(), -5), S_OK);
    ASSERT_EQ(v->put_FamVacuno(c.get(), texto.get()), S_OK);
    ASSERT_EQ(v->put_EtiquetaEspecial(c.get(), texto.get()), S_OK);
    ASSERT_EQ(v->put_PathJWR(c.get(), texto.get()), S_OK);
    ASSERT_EQ(v->put_PathFile(c.get(), texto.get()), S_OK);
    // A null BSTR is stored as an empty string.
    ASSERT_EQ(v->put_Fichero(c.get(), nullptr), S_OK);
    ASSERT_EQ(v->put_activarX7COD(c.get(), 7), S_OK);
    ASSERT_EQ(v->put_Idioma(c.get(), &lengua), S_OK);
    ASSERT_EQ(v->put_FamFijas(c.get(), &si), S_OK);
    ASSERT_EQ(v->put_SubFijas(c.get(), &si), S_OK);
    // si is reused as false for MostrarFormulario, the one option set to false here.
    si = VARIANT_FALSE;
    ASSERT_EQ(v->put_MostrarFormulario(c.get(), &si), S_OK);
    EXPECT_TRUE(estado.RechazarPrecioCero);
    EXPECT_DOUBLE_EQ(estado.FactorEuro, 1.0);
    EXPECT_EQ(estado.NumeroDecimales, 2);
    EXPECT_TRUE(estado.Euros);
    EXPECT_TRUE(estado.ActivarLog);
    EXPECT_TRUE(estado.No_modWGH);
    EXPECT_EQ(estado.FamVacuno, "Señal");
    EXPECT_EQ(estado.EtiquetaEspecial, "Señal");
    EXPECT_EQ(estado.PathJWR, "Señal");
    EXPECT_EQ(estado.PathFile, "Señal");
    EXPECT_EQ(estado.Fichero, "");
    EXPECT_EQ(estado.activarX7COD, 7);
    EXPECT_EQ(estado.Idioma, 0);
    EXPECT_TRUE(estado.FamFijas);
    EXPECT_TRUE(estado.SubFijas);
    EXPECT_FALSE(estado.MostrarFormulario);
}

TEST_F(Control, IdiomaAbove2000IsStoredAs1000) {
    const Referencia c = CrearControl();
    // Only values above 2000 change, to 1000; 2000 itself, 0 and negatives are stored as given.
    for (const auto& [dado, guardado] :
         {std::pair<SHORT, SHORT>{2001, 1000}, {3000, 1000}, {2000, 2000}, {0, 0}, {-7, -7}}) {
        SHORT lengua = dado;
        ASSERT_EQ(c->lpVtbl->put_Idioma(c.get(), &lengua), S_OK);
        EXPECT_EQ(estado.Idioma, guardado) << dado;
        EXPECT_EQ(lengua, dado);  // the host's variable is left as it was
    }
}

TEST_F(Control, SupermercadoChangesNothing) {
    const Referencia c = CrearControl();
    estado.FamVacuno = "f";
    estado.EtiquetaEspecial = "e";
    estado.PathBase = "b";
    estado.Fichero = "x.dat";
    const quillora::Cadena cliente = Texto("Cliente 1");
    // The setter answers S_OK, but none of the checked fields changes.
    ASSERT_EQ(c->lpVtbl->put_Supermercado(c.get(), cliente.get()), S_OK);
    EXPECT_EQ(estado.FamVacuno, "f");
    EXPECT_EQ(estado.EtiquetaEspecial, "e");
    EXPECT_EQ(estado.PathBase, "b");
    EXPECT_EQ(estado.Fichero, "x.dat");
}

TEST_F(Control, BeforeAnyImportExitoIs4AndPorcentaje0) {
    const Referencia c = CrearControl();
    // Progress text is already present, yet before any import Porcentaje reads "0" because the
    // status is still 4.
    estado.TextoProgreso = "Linea : 3";
    SHORT exito = 0;
    BSTR porcentaje = nullptr;
    ASSERT_EQ(c->lpVtbl->get_Exito(c.get(), &exito), S_OK);
    ASSERT_EQ(c->lpVtbl->get_Porcentaje(c.get(), &porcentaje), S_OK);
    EXPECT_EQ(exito, 4);
    EXPECT_EQ(Leer(porcentaje), "0");
}

TEST_F(Control, OnceAnImportHasEndedPorcentajeIsItsLastProgressText) {
    const Referencia c = CrearControl();
    BSTR porcentaje = nullptr;
    // Once the status leaves 4, Porcentaje returns TextoProgreso as it stands, empty text
    // included.
    estado.EstadoImportacion = 0;
    ASSERT_EQ(c->lpVtbl->get_Porcentaje(c.get(), &porcentaje), S_OK);
    EXPECT_EQ(Leer(porcentaje), "");
    estado.TextoProgreso = "Linea : 10";
    estado.EstadoImportacion = 18;
    ASSERT_EQ(c->lpVtbl->get_Porcentaje(c.get(), &porcentaje), S_OK);
    EXPECT_EQ(Leer(porcentaje), "Linea : 10");
}

TEST_F(Control, ExitoGivesTheStatusOutsideBackgroundMode) {
    const Referencia c = CrearControl();
    // tiendarq.txt is present, but outside background mode Exito still gives each status as it is,
    // 4 included.
    Fichero("tiendarq.txt");
    for (const std::int16_t estadoFinal : {0, 1, 2, 4, 10, 11, 12, 18}) {
        estado.EstadoImportacion = estadoFinal;
        SHORT exito = -1;
        ASSERT_EQ(c->lpVtbl->get_Exito(c.get(), &exito), S_OK);
        EXPECT_EQ(exito, estadoFinal);
    }
}

TEST_F(Control, InBackgroundModeAFinishedImportReads0) {
    const Referencia c = CrearControl();
    estado.ModoBackground = true;
    // Each ended status reads 0 in background mode.
    for (const std::int16_t estadoFinal : {0, 1, 2, 10, 11, 12, 18}) {
        estado.EstadoImportacion = estadoFinal;
        SHORT exito = -1;
        ASSERT_EQ(c->lpVtbl->get_Exito(c.get(), &exito), S_OK);
        EXPECT_EQ(exito, 0) << estadoFinal;
    }
    estado.EstadoImportacion = 4;
    SHORT exito = -1;
    ASSERT_EQ(c->lpVtbl->get_Exito(c.get(), &exito), S_OK);
    EXPECT_EQ(exito, 4);
    // With tiendarq.txt in the application folder, even status 4 reads 0.
    Fichero("tiendarq.txt");
    ASSERT_EQ(c->lpVtbl->get_Exito(c.get(), &exito), S_OK);
    EXPECT_EQ(exito, 0);
}

TEST_F(Control, VersionIsThreePlainNumbers) {
    const Referencia c = CrearControl();
    BSTR version = nullptr;
    ASSERT_EQ(c->lpVtbl->get_version(c.get(), &version), S_OK);
    const std::string texto = Leer(version);
    EXPECT_EQ(texto, "1.4.9");
    // Three plain decimal numbers without leading zeros.
    std::vector<std::string> numeros(1);
    for (const char c : texto) {
        if (c == '.') {
            numeros.emplace_back();
        } else {
            numeros.back() += c;
        }
    }
    ASSERT_EQ(numeros.size(), 3U);
    for (const std::string& n : numeros) {
        EXPECT_FALSE(n.empty());
        EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << n;
        // Rejects a part that begins with 0, except the single digit 0.
        EXPECT_TRUE(n == "0" || n.front() != '0') << n;
    }
}

TEST_F(Control, TheLastReleaseRunsTheTermination) {
    Referencia c = CrearControl();
    EXPECT_EQ(c->lpVtbl->AddRef(c.get()), 2U);
    EXPECT_EQ(c->lpVtbl->Release(c.get()), 1U);
    const std::filesystem::path base = dir / "x.mdb";
    // A database opened through the engine lets the test see termination close it.
    dao::Database db = estado.Motor().CreateDatabase(base.string(), "");
    ASSERT_EQ(estado.Motor().Workspaces(0).DatabasesCount(), 1);
    // The library reports S_FALSE while a control is alive.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // The last Release returns 0 and runs the termination: the database is closed and the library
    // can be unloaded.
    EXPECT_EQ(c.Soltar(), 0U);
    EXPECT_EQ(estado.Motor().Workspaces(0).DatabasesCount(), 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(Control, CancelarImportacionAsksForTheCancelAndTerminates) {
    const Referencia c = CrearControl();
    dao::Database db = estado.Motor().CreateDatabase((dir / "x.mdb").string(), "");
    // Besides setting CancelacionSolicitada, the cancel runs the termination, so the open database
    // is closed.
    ASSERT_EQ(c->lpVtbl->CancelarImportacion(c.get()), S_OK);
    EXPECT_TRUE(estado.CancelacionSolicitada);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(c->lpVtbl->UserControl_Terminate(c.get()), S_OK);  // harmless again
    // LblProgreso_Click also answers S_OK on a terminated control.
    EXPECT_EQ(c->lpVtbl->LblProgreso_Click(c.get()), S_OK);
}

}  // namespace
}  // namespace pruebas_quillora
