/*
 * Shortens numbers through SiFormat: 1500 is scaled to 1.5, ToFormat prints it, then "K" follows.
 */
#include "services/utils/ui_utils.h"

#include "services/utils/si_format.h"

std::string UIUtils::ToSI(double d) { return SiFormat::ToSI(d, &UIUtils::ToFormat); }

std::string UIUtils::ToFormat(double value) { return SiFormat::CutToOneDecimal(value); }
