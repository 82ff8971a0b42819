#pragma once
// The program runs under the default brand: set and applied before the form exists, because the
// engine reads the brand's registry key when the form is shown.

#include "foundation/UBrandingInfo.h"

inline void UseDefaultBrand() {
  GetBrandingInfo().SetTyp(2);
  GetBrandingInfo().SetValues();
}
