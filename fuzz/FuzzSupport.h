#pragma once

// Helpers of the fuzz targets: the readers under test take files, so each
// input is written to a file of a folder of the fuzzing process's own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

namespace fuzz {

// The input as text (bytes, not checked in any way).
inline std::string_view Texto(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input before and after its first NUL byte (the second is
// empty when there is none): targets that read two files take one from each.
std::pair<std::string_view, std::string_view> PartirEnNul(std::string_view entrada);

// A folder of this process, made at the first call and removed at exit.
const std::filesystem::path& Carpeta();

// Writes the bytes to Carpeta()/nombre, replacing what was there.
std::filesystem::path Escribir(const char* nombre, std::string_view bytes);

// Message and input boxes that show nothing and answer as a cancel, and a
// process log that goes nowhere: a run prints nothing of its own.
void Silenciar();

}  // namespace fuzz
