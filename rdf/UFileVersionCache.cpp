/*
 * Makes a file's version stamp from its last-write time, counted in nanoseconds since the clock's
 * epoch, and its size in bytes.
 */
#include "UFileVersionCache.h"

#include <chrono>

#include "text/UFileUtil.h"

namespace velmora {

std::string FileVersionStamp(const std::string& fileName) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  FileModifiedTime(fileName).time_since_epoch())
                  .count();
    return std::to_string(ns) + ":" + std::to_string(GetFileSize(fileName));
}

}  // namespace velmora
