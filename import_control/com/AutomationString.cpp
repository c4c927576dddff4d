// The four exported string functions and the UTF-8 edge. An automation string
// is one block: a 32-bit byte count, the UTF-16 characters and a NUL; the
// pointer handed out points at the first character.

#include "import_control/com/AutomationString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/Utf16.h"

namespace quillora {
namespace {

using Longitud = std::uint32_t;
constexpr std::size_t kPrefijo = sizeof(Longitud);
// The cap keeps the byte count inside the 32-bit prefix: with a 4-byte prefix and 2-byte
// characters, (4294967295 - 4) / 2 - 1 = 2147483644 characters, whose 4294967288 bytes still fit
// in Longitud.
constexpr UINT kMaximo = (std::numeric_limits<Longitud>::max() - kPrefijo) / sizeof(OLECHAR) - 1;

// Steps back from the character pointer to the start of the block, where the length prefix lives,
// so it holds only for pointers made by SysAllocStringLen.
char* Bloque(const OLECHAR* cadena) {
    return const_cast<char*>(reinterpret_cast<const char*>(cadena)) - kPrefijo;
}

}  // namespace

BSTR NuevaCadena(std::string_view utf8) {
    const std::u16string texto = platform::ToUtf16(utf8);
    // The length is counted in UTF-16 units, so a character outside the BMP counts as two; a null
    // result means either no memory or more than kMaximo units.
    BSTR cadena = SysAllocStringLen(texto.data(), static_cast<UINT>(texto.size()));
    if (cadena == nullptr) {
        throw std::bad_alloc();
    }
    return cadena;
}

std::string TextoDe(const OLECHAR* cadena) {
    if (cadena == nullptr) {
        return {};
    }
    // The length comes from the prefix, not from a scan for NUL, so embedded NULs survive into the
    // UTF-8 text.
    return platform::FromUtf16(
        std::u16string_view(cadena, SysStringLen(const_cast<OLECHAR*>(cadena))));
}

}  // namespace quillora

extern "C" {

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) {
        return nullptr;
    }
    // The length stops at the first NUL, which is not copied; SysAllocStringLen writes its own
    // terminator.
    return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    using namespace quillora;
    if (ui > kMaximo) {
        return nullptr;
    }
    // Widened to size_t before multiplying.
    const std::size_t bytes = std::size_t{ui} * sizeof(OLECHAR);
    // One allocation holds prefix, characters and terminator, which is why Bloque and
    // SysFreeString can find the block start.
    auto* bloque = static_cast<char*>(std::malloc(kPrefijo + bytes + sizeof(OLECHAR)));
    if (bloque == nullptr) {
        return nullptr;
    }
    const auto longitud = static_cast<Longitud>(bytes);
    // Copied byte by byte, so the prefix needs no alignment.
    std::memcpy(bloque, &longitud, kPrefijo);
    auto* cadena = reinterpret_cast<OLECHAR*>(bloque + kPrefijo);
    if (strIn != nullptr) {
        std::memcpy(cadena, strIn, bytes);
    } else {
        // A null source still gives ui characters, all zero, and the prefix still says ui.
        std::memset(cadena, 0, bytes);
    }
    // The terminator lies outside the counted bytes, so SysStringLen never includes it.
    cadena[ui] = u'\0';
    return cadena;
}

UINT SysStringLen(BSTR bstr) {
    if (bstr == nullptr) {
        return 0;
    }
    quillora::Longitud bytes = 0;
    std::memcpy(&bytes, quillora::Bloque(bstr), quillora::kPrefijo);
    // A prefix of 10 bytes gives 5 characters.
    return bytes / sizeof(OLECHAR);
}

void SysFreeString(BSTR bstr) {
    if (bstr != nullptr) {
        // Frees the block start that malloc returned, not the character pointer.
        std::free(quillora::Bloque(bstr));
    }
}

}  // extern "C"
