#include "core/address_completion.h"

namespace velliper {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string CompleteAddress(const std::string& typed) {
  if (typed.find(':') != std::string::npos) return typed;
  std::string address = typed;
  if (!StartsWith(address, "www.") && !EndsWith(address, ".com")) {
    address = "www." + address + ".com";
  }
  return "http://" + address;
}

std::string WrapAddress(const std::string& typed) {
  return "http://www." + typed + ".com";
}

}  // namespace velliper
