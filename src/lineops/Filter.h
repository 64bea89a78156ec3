#pragma once
// Point thinning of lines and regions: vertices within a width of the chord between their
// neighbours go.
#include <string>

#include "mapstore/MapObj.h"

namespace tsy {

class Tworld;

struct FilterResult {
    int Before = 0;
    int After = 0;
    bool Changed() const { return Before != After; }
};

// The squared world tolerance for a width typed in user units: the width goes through the
// X mapping of WorldFromUser, offset included, and the world integer is squared.
double FilterWidth2(const Tworld& world, double userWidth);
// The width text as the width dialog takes it; throws EConvertError when it is no number.
double ParseFilterWidth(const std::string& text);

// Thins obj in place (lines and regions; other kinds are left alone). The first and the
// last point always stay.
FilterResult FilterObject(TMapObj& obj, double filterWidth2);

// "No. points thinned from %d to %d"
std::string FilterMessage(const FilterResult& r);

} // namespace tsy
