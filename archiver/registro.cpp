#include "archiver/registro.h"

#include <filesystem>

#include "archiver/tools.h"
#include "archiver/var.h"
#include "dbaccess/dao.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

namespace archiver {
namespace {

// The number of an error that is neither the engine's nor a file's.
constexpr int kErrorInterno = 51;

}  // namespace

ErrorDescrito ErrorInterno() {
    return {kErrorInterno, "Internal error"};
}

ErrorDescrito Describir(const std::exception_ptr& error) {
    ErrorDescrito descrito = ErrorInterno();
    try {
        std::rethrow_exception(error);
    } catch (const dao::Error& e) {
        descrito = {e.number(), e.description()};
    } catch (const ErrorArchivador& e) {
        descrito = {e.number(), e.what()};
    } catch (const platform::FileError& e) {
        descrito = {e.number(), e.what()};
    } catch (const platform::ConversionError& e) {
        descrito = {e.number(), e.what()};
    } catch (const std::filesystem::filesystem_error& e) {
        descrito = {platform::FileError::kPathFileAccessError, e.what()};
    } catch (const std::exception& e) {
        descrito.texto = e.what();
    } catch (...) {
        // An error of no known kind: the internal error's text.
    }
    return descrito;
}

std::string LineaDeError(const ErrorDescrito& error) {
    return "Error:" + std::to_string(error.numero) + " --> " + error.texto;
}

void RegistrarLinea(const std::string& linea) {
    platform::AppendLine(RutaRegistro(), linea);
}

bool RegistrarError(const std::exception_ptr& error) {
    try {
        RegistrarLinea(LineaDeError(Describir(error)));
        return true;
    } catch (...) {
        return false;  // the caller tells it elsewhere, if it can
    }
}

}  // namespace archiver
