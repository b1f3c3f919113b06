/*
 * Delegates to SiFormat, which calls ToFormat back only for scaled values.
 */
#include "services/utils/helper.h"

#include "services/utils/si_format.h"

std::string Helper::ToSI(double d) { return SiFormat::ToSI(d, &Helper::ToFormat); }

std::string Helper::ToFormat(double value) { return SiFormat::CutToOneDecimal(value); }
