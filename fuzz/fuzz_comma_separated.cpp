// The comma-separated reader on any file: it gives values until it is at its
// end, and then says so.

#include "fuzz/FuzzSupport.h"
#include "platform/FileError.h"
#include "platform/SequentialInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto ruta = fuzz::Escribir("valores.txt", fuzz::Texto(data, size));
    platform::SequentialInput entrada(ruta);
    while (!entrada.AtEnd()) {
        entrada.Next();
    }
    try {
        entrada.Next();
    } catch (const platform::FileError&) {
        return 0;  // "Input past end of file"
    }
    std::abort();
}
