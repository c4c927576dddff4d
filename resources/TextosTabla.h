#pragma once

// The string table as the build generates it from Textos.tsv: entries sorted
// by id, each id once.

#include <cstddef>
#include <string_view>

namespace resources::detail {

struct EntradaTexto {
    int id;
    std::string_view texto;  // UTF-8
};

extern const EntradaTexto kTextos[];
extern const std::size_t kNumTextos;

}  // namespace resources::detail
