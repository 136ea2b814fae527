#pragma once
// Exact sums and products of doubles, each kept as a few doubles whose sum
// is the exact value. A figure whose ends lie far outside the picture is
// placed with them: the digits that decide where it crosses the picture
// would be lost in plain doubles. Exact as long as nothing overflows or
// falls below the normal range, which the figures' numbers (singles mapped
// by a scale) stay far from. Pure C++.
#include <cmath>
#include <vector>

namespace rt::exact {

class Sum {
public:
    Sum() = default;
    Sum(double v) { add(v); }

    // Adds v without rounding: the parts stay apart and grow from the
    // smallest to the largest.
    void add(double v)
    {
        std::vector<double> grown;
        grown.reserve(parts_.size() + 1);
        double carry = v;
        for (double p : parts_) {
            double lo;
            carry = twoSum(carry, p, lo);
            if (lo != 0)
                grown.push_back(lo);
        }
        if (carry != 0)
            grown.push_back(carry);
        parts_ = std::move(grown);
    }

    Sum& operator+=(const Sum& other)
    {
        for (double p : other.parts_)
            add(p);
        return *this;
    }
    Sum operator-() const
    {
        Sum s = *this;
        for (double& p : s.parts_)
            p = -p;
        return s;
    }
    Sum& operator-=(const Sum& other) { return *this += -other; }

    friend Sum operator+(Sum a, const Sum& b) { return a += b; }
    friend Sum operator-(Sum a, const Sum& b) { return a -= b; }
    friend Sum operator*(const Sum& a, const Sum& b)
    {
        Sum s;
        for (double x : a.parts_)
            for (double y : b.parts_) {
                const double p = x * y;
                s.add(std::fma(x, y, -p)); // the part of x·y that p rounded away
                s.add(p);
            }
        return s;
    }

    // The value to within a unit in the last place of a double.
    double value() const
    {
        double v = 0;
        for (double p : parts_)
            v += p;
        return v;
    }

private:
    // a + b = s + lo exactly.
    static double twoSum(double a, double b, double& lo)
    {
        const double s = a + b;
        const double bb = s - a;
        lo = (a - (s - bb)) + (b - bb);
        return s;
    }

    std::vector<double> parts_; // nonoverlapping, smallest first
};

} // namespace rt::exact
