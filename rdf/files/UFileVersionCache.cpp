#include "rdf/files/UFileVersionCache.h"

#include <sys/stat.h>

#include <cstdint>

namespace velmora {

std::string FileVersionStamp(const std::string& fileName) {
    // One look at the file for both: a folder run asks for every file several
    // times.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return "0:0";
    std::int64_t ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return std::to_string(ns) + ":" + std::to_string(st.st_size);
}

}  // namespace velmora
