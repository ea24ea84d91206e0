#pragma once

#include "platform/processes.h"

namespace velliper::test {

using platform::DescendantsNamed;

}  // namespace velliper::test
