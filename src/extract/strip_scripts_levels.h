#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velliper {

// The instruction sets the scanner of StripScripts can use; every level gives
// the same result.
enum class ScanLevel { kPlain, kSse2, kAvx2 };

// The levels this machine can run, the plain one first.
std::vector<ScanLevel> AvailableScanLevels();

std::string StripScriptsAt(ScanLevel level, std::string_view html);
std::string StripScriptsAt(ScanLevel level, std::string&& html);

}  // namespace velliper
