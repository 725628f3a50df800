#pragma once

#include "strake/processor/ParameterRow.h"

#include <cstddef>

namespace strake
{
class StrakeProcessor;

namespace lv2
{
// What a product hands the LV2 layer: who it is, its parameter table (one control port a row,
// in the table's order, the row's ID as the port's symbol) and how to make its processor.
struct Product
{
    const char* uri;
    const char* name;
    const char* description;
    const char* maintainer;
    const char* maintainerEmail;
    const char* homepage;
    const char* version; // "major.minor.micro"
    const ParameterRow* parameters;
    size_t numParameters;
    StrakeProcessor* (*createProcessor)();
};

// The product's description, defined once in its LV2 module (see Lv2.cmake).
const Product& product();
} // namespace lv2
} // namespace strake
