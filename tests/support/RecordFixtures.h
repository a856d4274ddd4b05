#pragma once

#include "KelmorTestFileStructure.h"

// Test results for tests of the service record and its pages.
namespace TestSupport {

// A result with every check conform except the leak when `leakConform` is false;
// the leak measured at `leak` mbar against its limit of 15.
TKelmorTestFileStructure resultWithLeak(double leak, bool leakConform = true);

} // namespace TestSupport
