#pragma once
// The scale factors the desktop asks Qt for in QT_SCALE_FACTOR and, screen
// by screen, in QT_SCREEN_SCALE_FACTORS. Qt takes any
// number there; a factor near 0, negative, not a number or too large puts
// the forms' geometry beyond what its integer coordinates hold. Internal to
// the run time.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The factors a program starts with: from a tenth (a form of 6000 twips is
// then 40 pixels wide) to 64 (Qt's largest widget size times it still fits
// its coordinates).
inline constexpr double kSmallestScaleFactor = 0.1;
inline constexpr double kLargestScaleFactor = 64;

// Why this value of QT_SCALE_FACTOR cannot be used, in Russian, or nothing
// when it can (an empty value, as unset, can).
std::optional<std::string> scaleFactorProblem(std::string_view value);

// Why this value of QT_SCREEN_SCALE_FACTORS cannot be used, or nothing when
// it can. Each of its entries (split by ';') is a factor or SCREEN=factor;
// every factor is taken as QT_SCALE_FACTOR is, and so is each one times
// the scale factor the program runs at (`overall`, QT_SCALE_FACTOR's).
std::optional<std::string> screenScaleFactorsProblem(std::string_view value, double overall = 1);

// Before the application starts: a factor that cannot be used is refused
// with one line on stderr, and the program goes on at factor 1: in
// QT_SCALE_FACTOR, and in QT_SCREEN_SCALE_FACTORS (then forgotten whole).
void refuseDegenerateScaleFactor(const char* programName);

} // namespace rt
