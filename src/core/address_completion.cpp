/*
 * Completes typed addresses by plain string tests, without parsing them.
 */
#include "core/address_completion.h"

namespace velliper {
std::string CompleteAddress(const std::string& typed) {
  if (typed.find(':') != std::string::npos) return typed;
  std::string address = typed;
  if (!address.starts_with("www.") && !address.ends_with(".com")) {
    address = "www." + address + ".com";
  }
  return "http://" + address;
}

std::string WrapAddress(const std::string& typed) {
  return "http://www." + typed + ".com";
}

}  // namespace velliper
