/*
 * Gives each test a folder of its own. It is made by mkdtemp and removed recursively when the
 * object goes, and helpers write and read whole files as raw bytes, throwing on failure.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so afterwards pattern holds
    // the name of the folder it made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both failures: a file that did not open leaves the stream failed, and the
    // write then does nothing.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    // Reads up to the end, zero bytes included; an empty file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
