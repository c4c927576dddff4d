// Turns the text table (id, tab, UTF-8 text per line) into a C++ source file
// with a sorted array of the entries. Run at build time:
//     quillora_generar_textos Textos.tsv TextosTabla.cpp
// Fails (exit status 1, a message naming the line) on a line without a tab,
// an id that is not a number from 1 to 32767, or an id given twice.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Entrada {
    int id;
    std::string texto;
};

constexpr int IdMaximo = 32767;

bool LeerId(const std::string& campo, int& id) {
    const char* fin = campo.data() + campo.size();
    auto [resto, error] = std::from_chars(campo.data(), fin, id);
    return error == std::errc() && resto == fin && id >= 1 && id <= IdMaximo;
}

// The text as the body of a C++ string literal: printable ASCII as it is,
// every other byte (and the quote and backslash) as a three-digit octal escape.
std::string Literal(const std::string& texto) {
    std::string salida;
    for (unsigned char c : texto) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            salida += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            salida += escape;
        }
    }
    return salida;
}

bool Leer(const char* ruta, std::vector<Entrada>& entradas) {
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada) {
        std::cerr << ruta << ": cannot open\n";
        return false;
    }
    std::string linea;
    for (int numero = 1; std::getline(entrada, linea); ++numero) {
        if (!linea.empty() && linea.back() == '\r') {
            linea.pop_back();
        }
        if (linea.empty() || linea.front() == '#') {
            continue;
        }
        const auto tab = linea.find('\t');
        int id = 0;
        if (tab == std::string::npos || !LeerId(linea.substr(0, tab), id)) {
            std::cerr << ruta << ":" << numero
                      << ": expected an id from 1 to 32767, a tab, a text\n";
            return false;
        }
        entradas.push_back({id, linea.substr(tab + 1)});
    }
    std::stable_sort(entradas.begin(), entradas.end(),
                     [](const Entrada& a, const Entrada& b) { return a.id < b.id; });
    const auto repetido =
        std::adjacent_find(entradas.begin(), entradas.end(),
                           [](const Entrada& a, const Entrada& b) { return a.id == b.id; });
    if (repetido != entradas.end()) {
        std::cerr << ruta << ": id " << repetido->id << " given twice\n";
        return false;
    }
    return true;
}

bool Escribir(const char* ruta, const std::vector<Entrada>& entradas) {
    std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
    salida << "// Generated from Textos.tsv at build time; edit that file instead.\n"
              "#include \"resources/TextosTabla.h\"\n\n"
              "namespace resources::detail {\n\n"
              "const EntradaTexto kTextos[] = {\n";
    for (const Entrada& e : entradas) {
        salida << "    {" << e.id << ", \"" << Literal(e.texto) << "\"},\n";
    }
    salida << "};\n\n"
              "const std::size_t kNumTextos = sizeof kTextos / sizeof kTextos[0];\n\n"
              "}  // namespace resources::detail\n";
    salida.close();
    if (!salida) {
        std::cerr << ruta << ": cannot write\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quillora_generar_textos TABLE.tsv OUTPUT.cpp\n";
        return 1;
    }
    std::vector<Entrada> entradas;
    if (!Leer(argv[1], entradas) || entradas.empty() || !Escribir(argv[2], entradas)) {
        if (entradas.empty()) {
            std::cerr << argv[1] << ": no texts\n";
        }
        return 1;
    }
    return 0;
}
