// The application folder of a host that loads the library by a relative name
// and then changes its working folder: the result file of an import is
// written beside the library all the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An environment variable set for the length of a scope, or unset; its value
// before comes back at the end.
class Variable {
  public:
    Variable(const char* nombre, const std::optional<std::string>& valor) : nombre_(nombre) {
        if (const char* antes = std::getenv(nombre))
            antes_ = antes;
        if (valor)
            setenv(nombre, valor->c_str(), 1);
        else
            unsetenv(nombre);
    }
    ~Variable() {
        if (antes_)
            setenv(nombre_, antes_->c_str(), 1);
        else
            unsetenv(nombre_);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

  private:
    const char* nombre_;
    std::optional<std::string> antes_;
};

class CarpetaDeLaBiblioteca : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const fs::path& carpeta : {lib, otra, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        fs::create_symlink(QUILLORA_LIBRARY, lib / "libquillora.so");
        host::CreateHostDatabase(base.string());
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase(base.string());
        db.Execute("insert into seccion (codi_ident, secc_maqui, borrado) values (1, 1, 0)");
        db.Close();
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n"
                                "\"PLU\",\"p\",9,12,0\r\n\"PRC\",\"p\",13,18,0\r\n");
        testsupport::writeBytes(ficheros / "articulo.bal", "000001010001001250\r\n");
    }

    testsupport::TempDir dir;
    fs::path lib = dir / "lib";
    fs::path otra = dir / "otra";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
    fs::path base = dir / "host.mdb";
};

TEST_F(CarpetaDeLaBiblioteca, ARelativeLoadStillWritesTheResultFileBesideTheLibrary) {
    // The name the host loads, and the library search folder it names.
    const struct {
        const char* nombre;
        const char* busqueda;
    } casos[] = {{"lib/libquillora.so", nullptr}, {"libquillora.so", "lib"}};
    const Variable sinCarpeta("QUILLORA_APP_DIR", std::nullopt);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove(lib / "articulo.log");
        std::optional<Variable> busqueda;
        if (caso.busqueda != nullptr)
            busqueda.emplace("LD_LIBRARY_PATH", caso.busqueda);
        platform::Process host =
            platform::Process::Start(QUILLORA_HOST_RELATIVO,
                                     {caso.nombre, otra.string(), base.string(), jwr.string(),
                                      ficheros.string(), "articulo.bal"},
                                     dir.path());
        ASSERT_EQ(host.Wait(), 0);
        EXPECT_TRUE(
            testsupport::readBytes(lib / "articulo.log").starts_with("000001010001001250 --> "));
        EXPECT_FALSE(fs::exists(otra / "articulo.log"));
    }
}

}  // namespace
