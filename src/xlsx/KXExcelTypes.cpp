/*
 * Returns one fixed number format code as a new string.
 */
#include "xlsx/KXExcelTypes.h"

std::string KXExcelTypes::numberFormatCode() { return "0.00_);[Red]\\(0.00\\)"; }
