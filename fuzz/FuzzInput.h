#pragma once
// What the fuzz targets share: the fuzzer's bytes as a file the media layer can open by path, and a
// check that stops the run (as a crash the fuzzer records) when a promise of the code is broken.
// One thread (libFuzzer runs one input at a time).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velora::fuzz {

// The bytes written to this process's own scratch file, which is reused for every input.
inline const std::string& writeInputFile(const uint8_t* data, size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("velora-fuzz-input-" + std::to_string(::getpid())))
                                        .string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace velora::fuzz
